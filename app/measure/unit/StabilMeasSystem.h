// The measurement system of the O2/air stabilisation test: its only unit is the stabilisation
// device's sensor module on a serial line (57600 Bd), read for oxygen, temperature and humidity.
// The card is not zeroed; its mutex is still held from Open to Close, which keeps other programs
// off the card while the test runs.
#pragma once

#include "measure/unit/MeasSystem.h"

class CStabilMeasSystem : public CMeasSystem {
public:
    static constexpr DWORD kBaudRate = 57600;

    // 'port': the setting "Stabil Read Port Nr" (0: no sensor; reads then change nothing).
    explicit CStabilMeasSystem(int port);

    int Execute(int command, int arg1, int arg2, int arg3, int flag) override;
    BOOL ReadStabilValues(double* oxygen, double* temperature, double* humidity) override;
    // The standard answer; TRUE without a read when "CO Read Port Nr" is 0.
    virtual BOOL ReadStabilValuesStd(double* oxygen, double* temperature, double* humidity);
    void Close() override;
    CMeasUnit* CreateUnit(int index) override;
    BOOL InitUnit(CMeasUnit* unit, int init) override;

    int GetPort() const { return m_nPort; }

protected:
    BOOL OpenAttempt(int init) override;

private:
    int m_nPort;
};
