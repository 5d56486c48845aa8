// Ergosana P10(E) bicycle: a letter, optionally three digits, and CR; replies are five bytes, the
// letter, three digits and CR.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

class CDriverErgosanaP10 : public CErgometerDriver {
public:
    static constexpr int kReplySize = 5;

    explicit CDriverErgosanaP10(const ErgometerSetup& setup);

    BOOL Open() override;
    void Close() override;
    BOOL SetSlope(double) override { return FALSE; }
    BOOL SetSpeed(double) override { return FALSE; }
    BOOL GetSpeed(double* value, BOOL query) override;
    BOOL GetSlope(double*, BOOL) override { return FALSE; }
    BOOL GetHeartRate(double* value, BOOL query) override;
    BOOL SetLoad(double watts) override;
    // The load the bicycle reports; when it does not answer, the last load it reported (0 before
    // the first), so that a lost reply never enters the breath data as a load.
    double GetLastLoad() override;

    // The load the bicycle reports now; FALSE when it does not answer.
    BOOL ReadLoad(double* watts);

    // cmd, the value in three digits when not negative, CR. A value above 999 goes as 999 and the
    // result is FALSE.
    virtual BOOL SendCommand(const CString& cmd, double value, BOOL wantReply);
    // One five-byte reply ending in CR; 'text' holds its first four bytes.
    virtual BOOL ReadReply(CString& text);
    virtual BOOL ParseValue(double* value);

    // The value of a reply as read ('size' bytes): five bytes ending in CR, the echoed letter and
    // a number.
    static BOOL ReplyValue(const BYTE* reply, DWORD size, double* value);

private:
    // After the pause, one read of a reply; the count that came.
    DWORD ReadRaw(BYTE (&reply)[kReplySize]);
    static bool IsWholeReply(DWORD size, const BYTE* reply);
    BOOL Query(const char* cmd, double* value);
};
