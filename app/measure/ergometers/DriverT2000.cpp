/*
 * Sends speed and grade as four-digit text commands, scaled by multipliers from the setup. The
 * stored values are those requested, before any multiplier.
 */
#include "measure/ergometers/DriverT2000.h"

namespace {

constexpr double kKmhToHundredthsMph = 62.13711922373339;

} // namespace

CDriverT2000::CDriverT2000(const ErgometerSetup& setup) : CErgometerDriver(ERGO_T2000, setup) {}

BOOL CDriverT2000::SendCommand(const CString& cmd, double value, BOOL wantReply)
{
    bool clamped = false;
    CString text = CommandText(cmd, value, 4, clamped);
    // With multiplier 1, 10 km/h gives "S0621", sent as "S0620", which is 6.2 mph.
    if (cmd == "S" && !text.IsEmpty())
        text.SetAt(text.GetLength() - 1, '0');
    BOOL sent = SendText(text + '\r');
    if (wantReply) {
        CString reply;
        // Takes the answer off the line; a missing one does not make the command fail.
        ReadReply(reply);
    }
    return sent && !clamped;
}

BOOL CDriverT2000::ReadReply(CString& text)
{
    return ReadBytes(text, 25);
}

BOOL CDriverT2000::Open()
{
    if (!OpenPort())
        return FALSE;
    return SendCommand("B", -1.0, TRUE);
}

BOOL CDriverT2000::SetSpeed(double speed)
{
    m_dSpeed = speed;
    Wait(100);
    return SendCommand("S", speed * m_setup.t2000SpeedMultiplier * kKmhToHundredthsMph, TRUE);
}

BOOL CDriverT2000::SetSlope(double grade)
{
    m_dSlope = grade;
    Wait(100);
    // Hundredths of a percent: 2.5 with multiplier 1 goes as "G0250".
    return SendCommand("G", grade * m_setup.t2000SlopeMultiplier * 100.0, TRUE);
}
