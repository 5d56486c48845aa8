/*
 * Adapts the Monark 839 driver to another line format by overriding how frames are built and
 * replies are read. The inherited SendCommand and Query call these overrides, so the getters here
 * pass just a command word and the cached field.
 */
#include "measure/ergometers/DriverMonark829.h"

CDriverMonark829::CDriverMonark829(const ErgometerSetup& setup) : CDriverMonark839(ERGO_MONARK829, setup) {}

std::vector<BYTE> CDriverMonark829::BuildFrame(const CString& cmd, double value)
{
    CString text = cmd;
    if (value >= 0) {
        CString number;
        // The fraction is cut off, not rounded, and no blank is put in: "P" with 120.9 gives
        // "P120".
        number.Format("%d", int(value));
        text += number;
    }
    text += '\r';
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.GetString());
    return std::vector<BYTE>(bytes, bytes + text.GetLength());
}

BOOL CDriverMonark829::ReadReply(CString& text)
{
    text = ReadLine('\r', kLineLimit829);
    return TRUE;
}

// "85" and CR is three bytes, of which the first two are parsed.
BOOL CDriverMonark829::LineValue(const BYTE* line, int size, double* value)
{
    // The whole line before its CR is the number; a line cut off, or an empty one, is no reading.
    return size >= 1 && line[size - 1] == '\r' &&
           ParseNumber(CString(reinterpret_cast<const char*>(line), size - 1), value);
}

BOOL CDriverMonark829::ParseValue(double* value)
{
    // The CR must be kept, since LineValue tells a whole line from a broken one by it.
    const std::string line = ReadLineBytes('\r', kLineLimit829);
    return LineValue(reinterpret_cast<const BYTE*>(line.data()), int(line.size()), value);
}

BOOL CDriverMonark829::Open()
{
    ShowMessage(IDS_MONARK829_PANEL);
    if (!OpenPort())
        return FALSE;
    // Source 1 sends "G0", source 2 sends "G1" and any other value "U0".
    const char* cmd = "U";
    int value = 0;
    if (m_setup.sourceHrMonark829 == 1) {
        cmd = "G";
    } else if (m_setup.sourceHrMonark829 == 2) {
        cmd = "G";
        value = 1;
    }
    BOOL sent = SendCommand(cmd, value);
    CString reply;
    ReadReply(reply);
    // "U" must be answered by a line that is not empty; for "G" it is enough that the command was
    // sent.
    return sent && (*cmd != 'U' || !reply.IsEmpty());
}

BOOL CDriverMonark829::SetLoad(double watts)
{
    Wait(100);
    return SendCommand("P", watts);
}

BOOL CDriverMonark829::Confirm()
{
    Wait(100);
    return SendCommand("B", 2);
}

BOOL CDriverMonark829::SetF(double value)
{
    Wait(100);
    return SendCommand("F", value);
}

BOOL CDriverMonark829::GetSpeed(double* value, BOOL query)
{
    return Query("?S", value, query, m_dSpeed, true);
}

BOOL CDriverMonark829::GetHeartRate(double* value, BOOL query)
{
    return Query("?0H", value, query, m_dHeartRate, true);
}

BOOL CDriverMonark829::GetPower(double* value, BOOL query)
{
    return Query("?P", value, query, m_dLoad, true);
}

BOOL CDriverMonark829::GetF(double* value, BOOL query)
{
    return Query("?F", value, query, m_dExtra, true);
}
