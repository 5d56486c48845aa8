// HP-Cosmos treadmills: ASCII frames SOH, code, optional value, checksum, ETB; every frame is
// acknowledged with ACK by the side that received it.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

#include <vector>

class CDriverHPCosmos : public CErgometerDriver {
public:
    explicit CDriverHPCosmos(const ErgometerSetup& setup);
    ~CDriverHPCosmos() override;

    BOOL Open() override;
    BOOL SetSlope(double grade) override;
    BOOL SetSpeed(double speed) override;
    BOOL GetSpeed(double* value, BOOL query) override;
    BOOL GetSlope(double* value, BOOL query) override;
    BOOL GetHeartRate(double* value, BOOL query) override;
    BOOL SetLoad(double) override { return FALSE; }
    virtual BOOL QueryV00(double* value);

    // SOH, the code, the value as "%4.1f" when it is not -1, the byte sum of both mod 100 in two
    // digits, ETB.
    static std::vector<BYTE> BuildFrame(const CString& code, double value);
    // Sends the code with the value (none when negative), repeating up to five times in all until
    // the treadmill acknowledges; TRUE when the last frame was written whole.
    BOOL SendCommand(const CString& code, double value);
    // A reply frame, acknowledged whatever it held; 'text' is code, value and checksum digits.
    BOOL ReadReply(CString& text);
    // The value of a reply, '.' as the decimal point.
    BOOL ParseValue(double* value);

    // A reply frame as read (up to and with its ETB): TRUE for SOH, text, two checksum digits
    // that match, ETB; 'text' is then what stands between SOH and ETB.
    static BOOL DecodeReply(const BYTE* reply, int size, CString& text);
    // The value in a reply's text (code, value, checksum digits).
    static BOOL ReplyValue(const CString& text, double* value);

private:
    BOOL Query(const char* code, double* value);
    void Acknowledge(bool purgeFirst);
};
