// GE T2000 treadmill: ASCII commands, a letter and four digits, ended by CR. The treadmill cannot
// be asked for its values; the getters give what was last commanded.
#pragma once

#include "measure/ergometers/ErgometerDriver.h"

class CDriverT2000 : public CErgometerDriver {
public:
    explicit CDriverT2000(const ErgometerSetup& setup);

    BOOL Open() override;
    BOOL SetSlope(double grade) override;
    BOOL SetSpeed(double speed) override;
    BOOL GetSpeed(double* value, BOOL) override { return Cached(value, m_dSpeed); }
    BOOL GetSlope(double* value, BOOL) override { return Cached(value, m_dSlope); }
    BOOL GetHeartRate(double*, BOOL) override { return FALSE; }
    BOOL SetLoad(double) override { return FALSE; }

    // cmd and the value in at least four digits (none when negative), CR. Speeds go in tenths of a
    // mile per hour: the last digit of an "S" command is always 0. A value beyond four digits goes
    // as 9999 and the result is FALSE.
    virtual BOOL SendCommand(const CString& cmd, double value, BOOL wantReply);
    // Whatever comes until the line is quiet, at most 25 bytes; TRUE when something came.
    virtual BOOL ReadReply(CString& text);
};
