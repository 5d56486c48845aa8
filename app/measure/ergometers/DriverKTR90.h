// KTR90 bicycle: a letter, optionally three digits, and CR; a set command is answered by CR when
// an answer is asked for, a query by two bytes whose second carries the value.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

class CDriverKTR90 : public CErgometerDriver {
public:
    explicit CDriverKTR90(const ErgometerSetup& setup);

    BOOL Open() override;
    BOOL SetSlope(double) override { return FALSE; }
    BOOL SetSpeed(double) override { return FALSE; }
    BOOL GetSpeed(double*, BOOL) override { return FALSE; }
    BOOL GetSlope(double*, BOOL) override { return FALSE; }
    BOOL GetHeartRate(double*, BOOL) override { return FALSE; }
    BOOL SetLoad(double watts) override;
    virtual BOOL GetLoad(double* value, BOOL query);

    // The letter and three digits then CR (five bytes), or the letter and CR without a value.
    // A value above 999 goes as 999 and the result is FALSE.
    virtual BOOL SendCommand(const CString& cmd, double value, BOOL wantReply);
    virtual BOOL ReadReply(CString& text, int count) { return ReadBytes(text, count); }
    virtual BOOL ReadValue(double* value) { return ReadSecondByte(value); }
};
