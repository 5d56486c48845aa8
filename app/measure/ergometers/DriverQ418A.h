// Q418 A and Trackmaster treadmills: a command byte and four ASCII digits, never answered.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

class CDriverQ418A : public CErgometerDriver {
public:
    // 'type' is ERGO_Q418A or ERGO_TRACKMASTER; both speak the same protocol.
    CDriverQ418A(const ErgometerSetup& setup, int type = ERGO_Q418A);

    BOOL Open() override;
    BOOL SetSlope(double grade) override;
    BOOL SetSpeed(double speed) override;
    BOOL GetSpeed(double* value, BOOL query) override { return !query && Cached(value, m_dSpeed); }
    BOOL GetSlope(double* value, BOOL query) override { return !query && Cached(value, m_dSlope); }
    BOOL GetHeartRate(double*, BOOL) override { return FALSE; }
    BOOL SetLoad(double) override { return FALSE; }

    // 0xA3 (kind 0: speed) or 0xA4 (any other kind: grade), then the digits.
    virtual BOOL SendCommand(const CString& digits, int kind);
    virtual BOOL ReadReply(CString& text, int count) { return ReadBytes(text, count); }
    // The treadmill reports no values.
    virtual BOOL ReadValue(double* /*value*/) { return FALSE; }
    // One byte within three tries 100 ms apart.
    virtual BOOL ReadByte(char* byte);
    // Resets the treadmill, then commands speed and grade 0; TRUE when the reset byte went out.
    virtual BOOL Init();

private:
    // The value in four digits; FALSE when it does not fit and 9999 goes instead.
    static bool Digits(double value, CString& digits);
};
