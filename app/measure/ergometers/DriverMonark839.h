// Monark 839 bicycle: lines of ASCII words ended by CR LF; each query is answered by a line ended
// by LF.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

#include <string>
#include <vector>

class CDriverMonark839 : public CErgometerDriver {
public:
    // The longest reply line read, without its end.
    static constexpr int kLineLimit = 25;

    explicit CDriverMonark839(const ErgometerSetup& setup);

    BOOL Open() override;
    BOOL SetSlope(double) override { return FALSE; }
    BOOL SetSpeed(double) override { return FALSE; }
    // The pedal rate.
    BOOL GetSpeed(double* value, BOOL query) override;
    BOOL GetSlope(double*, BOOL) override { return FALSE; }
    BOOL GetHeartRate(double* value, BOOL query) override;
    BOOL SetLoad(double watts) override;

    // cmd, a blank and the value with one decimal and a point, CR LF; cmd and CR LF when the value
    // is negative.
    virtual std::vector<BYTE> BuildFrame(const CString& cmd, double value);
    BOOL SendCommand(const CString& cmd, double value);
    // After a 500 ms pause, one line without its end; always TRUE.
    virtual BOOL ReadReply(CString& text);
    // The number of a reply line: characters 7 to the last 2 excluded.
    virtual BOOL ParseValue(double* value);
    // The value of a reply line as read ('size' bytes with its LF).
    static BOOL LineValue(const BYTE* line, int size, double* value);
    virtual BOOL GetPower(double* value, BOOL query);

protected:
    CDriverMonark839(int type, const ErgometerSetup& setup);

    // Sends 'cmd' without value and reads the answer; the cached value when not 'query'.
    BOOL Query(const char* cmd, double* value, BOOL query, double cached, bool pause);
    // After a 500 ms pause, single bytes until 'end' (kept), a read without a byte, or 'limit' bytes
    // before the end.
    std::string ReadLineBytes(BYTE end, int limit);
    // ReadLineBytes without the end.
    CString ReadLine(BYTE end, int limit);
};
