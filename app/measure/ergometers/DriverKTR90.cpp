/*
 * Sends letter commands to the bicycle and reads its short binary answers. Open must get two bytes
 * back for its greeting before it sends "S".
 */
#include "measure/ergometers/DriverKTR90.h"

CDriverKTR90::CDriverKTR90(const ErgometerSetup& setup) : CErgometerDriver(ERGO_KTR90, setup) {}

BOOL CDriverKTR90::SendCommand(const CString& cmd, double value, BOOL wantReply)
{
    if (cmd.IsEmpty())
        return FALSE;
    // Always a letter and CR, or a letter, three digits and CR.
    bool clamped = false;
    // Cutting to four characters or one keeps this form even for a longer cmd: "W" with 85 gives
    // "W085".
    CString text = value >= 0 ? CommandText(cmd, value, 3, clamped).Left(4) : cmd.Left(1);
    BOOL ok = SendText(text + '\r');
    if (ok && wantReply) {
        CString reply;
        ok = ReadReply(reply, 1) && reply[0] == '\r';
    }
    return ok && !clamped;
}

BOOL CDriverKTR90::Open()
{
    if (!OpenPort())
        return FALSE;
    const BYTE hello[2] = {0x1B, 'm'};
    CString reply;
    if (!SendFrame(hello, sizeof(hello)) || !ReadReply(reply, 2))
        return FALSE;
    return SendCommand("S", -1.0, FALSE);
}

BOOL CDriverKTR90::SetLoad(double watts)
{
    m_dLoad = watts;
    Wait(100);
    return SendCommand("W", watts, FALSE);
}

BOOL CDriverKTR90::GetLoad(double* value, BOOL query)
{
    if (!query)
        return Cached(value, m_dLoad);
    Wait(100);
    // No CR is awaited, so the answer is left for ReadValue.
    SendCommand("m", -1.0, FALSE);
    return ReadValue(value);
}
