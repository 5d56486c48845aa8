// Q418 C treadmill: binary commands ESC, a letter and one value byte. A set command is answered by
// CR, a query by two bytes whose second carries the value.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

class CDriverQ418C : public CErgometerDriver {
public:
    explicit CDriverQ418C(const ErgometerSetup& setup);

    BOOL Open() override;
    BOOL SetSlope(double grade) override;
    BOOL SetSpeed(double speed) override;
    BOOL GetSpeed(double* value, BOOL query) override;
    BOOL GetSlope(double* value, BOOL query) override;
    BOOL GetHeartRate(double*, BOOL) override { return FALSE; }
    BOOL SetLoad(double watts) override;
    virtual BOOL GetLoad(double* value, BOOL query);

    // ESC, the letter and, when the value is not negative, the value in one byte. A value above 255
    // goes as 255 and the result is FALSE. With wantReply the treadmill must answer CR.
    virtual BOOL SendCommand(const CString& letter, double value, BOOL wantReply);
    // Up to 'count' bytes (3 when negative); TRUE when one came.
    virtual BOOL ReadReply(CString& text, int count) { return ReadBytes(text, count); }
    // The second byte of a query's answer (0 when only one came).
    virtual BOOL ReadValue(double* value) { return ReadSecondByte(value); }

private:
    BOOL Query(const char* letter, double factor, double* value);
};
