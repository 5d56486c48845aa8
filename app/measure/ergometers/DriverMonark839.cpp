/*
 * Runs the bicycle by text lines, in which the same word sets a value when a number follows and
 * asks for it when alone. Setters and queries share SendCommand, and Query hands the answer to
 * ParseValue. BuildFrame, ReadReply and ParseValue are virtual, so a derived driver can change the
 * line format and keep this flow.
 */
#include "measure/ergometers/DriverMonark839.h"

#include <algorithm>

CDriverMonark839::CDriverMonark839(const ErgometerSetup& setup) : CDriverMonark839(ERGO_MONARK839, setup) {}

// Lets a derived driver pass its own type code to the base class.
CDriverMonark839::CDriverMonark839(int type, const ErgometerSetup& setup) : CErgometerDriver(type, setup) {}

std::vector<BYTE> CDriverMonark839::BuildFrame(const CString& cmd, double value)
{
    CString text = cmd;
    if (value >= 0) {
        // A point whatever the user's locale: the bicycle's own replies use one.
        CString number;
        // "power" with 150 becomes "power 150.0".
        number.Format(" %.1f", value);
        text += number;
    }
    text += "\r\n";
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.GetString());
    return std::vector<BYTE>(bytes, bytes + text.GetLength());
}

BOOL CDriverMonark839::SendCommand(const CString& cmd, double value)
{
    std::vector<BYTE> frame = BuildFrame(cmd, value);
    return SendFrame(frame.data(), DWORD(frame.size()));
}

std::string CDriverMonark839::ReadLineBytes(BYTE end, int limit)
{
    Wait(500);
    std::string line;
    BYTE byte = 0;
    // The limit ends the loop even if the bicycle keeps sending without an end byte.
    while (int(line.size()) < limit && ReadByte(byte)) {
        line.push_back(char(byte));
        if (byte == end)
            break;
    }
    return line;
}

CString CDriverMonark839::ReadLine(BYTE end, int limit)
{
    std::string line = ReadLineBytes(end, limit);
    // A line cut off has no end byte and stays as it came; the test for empty must come first, as
    // back() needs a character.
    if (!line.empty() && BYTE(line.back()) == end)
        line.pop_back();
    return CString(line);
}

BOOL CDriverMonark839::ReadReply(CString& text)
{
    text = ReadLine('\n', kLineLimit);
    return TRUE;
}

BOOL CDriverMonark839::LineValue(const BYTE* line, int size, double* value)
{
    // A line cut off by silence or by the limit is no reply; the value stands between the
    // reply's first 7 characters and its last 2.
    if (size < 1 || line[size - 1] != '\n')
        return FALSE;
    // With 14 bytes read the length is 13, and 13 - 9 = 4 characters are taken from position 7.
    // For lengths 7 and 8 the count would be negative, so it is held at 0.
    const int length = size - 1;
    return length >= 7 && ParseNumber(CString(reinterpret_cast<const char*>(line + 7), std::max(length - 9, 0)), value);
}

BOOL CDriverMonark839::ParseValue(double* value)
{
    const std::string line = ReadLineBytes('\n', kLineLimit);
    return LineValue(reinterpret_cast<const BYTE*>(line.data()), int(line.size()), value);
}

BOOL CDriverMonark839::Query(const char* cmd, double* value, BOOL query, double cached, bool pause)
{
    if (!query)
        return Cached(value, cached);
    if (pause)
        Wait(100);
    // If sending fails, no time is spent waiting for an answer.
    return SendCommand(cmd, -1.0) && ParseValue(value);
}

BOOL CDriverMonark839::Open()
{
    if (!OpenPort())
        return FALSE;
    double power = 0;
    // The load is set to 0 first; the power read afterwards only shows that the bicycle answers,
    // and its value is dropped.
    return SetLoad(0.0) && GetPower(&power, TRUE);
}

BOOL CDriverMonark839::SetLoad(double watts)
{
    Wait(100);
    return SendCommand("power", watts);
}

BOOL CDriverMonark839::GetSpeed(double* value, BOOL query)
{
    return Query("pedal", value, query, m_dSpeed, true);
}

BOOL CDriverMonark839::GetPower(double* value, BOOL query)
{
    return Query("power", value, query, m_dLoad, false);
}

BOOL CDriverMonark839::GetHeartRate(double* value, BOOL query)
{
    return Query("pulse", value, query, m_dHeartRate, false);
}
