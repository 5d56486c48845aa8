// Monark 829 bicycle: a letter or a query ("?" and letters) with an optional integer, ended by CR;
// replies are lines ended by CR.
#pragma once

#include "measure/ergometers/DriverMonark839.h"

class CDriverMonark829 : public CDriverMonark839 {
public:
    // The longest reply line read, without its end.
    static constexpr int kLineLimit829 = 100;

    explicit CDriverMonark829(const ErgometerSetup& setup);

    // Always asks the user first to switch the panel's "Auto printer" off; then the start-up
    // command chosen by the heart-rate source.
    BOOL Open() override;
    BOOL GetSpeed(double* value, BOOL query) override;
    BOOL GetHeartRate(double* value, BOOL query) override;
    BOOL SetLoad(double watts) override;
    BOOL Confirm() override;

    std::vector<BYTE> BuildFrame(const CString& cmd, double value) override;
    BOOL ReadReply(CString& text) override;
    // The whole line as a number; an empty line is no reading.
    BOOL ParseValue(double* value) override;
    // The value of a reply line as read ('size' bytes with its CR).
    static BOOL LineValue(const BYTE* line, int size, double* value);
    BOOL GetPower(double* value, BOOL query) override;
    virtual BOOL SetF(double value);
    virtual BOOL GetF(double* value, BOOL query);
};
