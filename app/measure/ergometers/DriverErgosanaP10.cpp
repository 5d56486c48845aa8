/*
 * Talks to the bicycle in short commands and fixed five-byte replies. The getters go through
 * Query, which sends a letter and leaves its answer to ParseValue; ReadRaw and IsWholeReply serve
 * both reading paths. m_dLoad keeps the load last reported, not the one commanded. Open sends "S"
 * and Close sends "F".
 */
#include "measure/ergometers/DriverErgosanaP10.h"

CDriverErgosanaP10::CDriverErgosanaP10(const ErgometerSetup& setup) : CErgometerDriver(ERGO_ERGOSANA_P10, setup) {}

BOOL CDriverErgosanaP10::SendCommand(const CString& cmd, double value, BOOL wantReply)
{
    bool clamped = false;
    CString text = CommandText(cmd, value, 3, clamped);
    BOOL sent = SendText(text + '\r');
    if (wantReply) {
        CString reply;
        // Read to take the answer off the line; its content does not affect the result.
        ReadReply(reply);
    }
    return sent && !clamped;
}

BOOL CDriverErgosanaP10::ReadReply(CString& text)
{
    BYTE reply[kReplySize] = {};
    const DWORD got = ReadRaw(reply);
    // At most four bytes, so a whole reply loses its CR; a shorter one gives what came.
    text = CString(reinterpret_cast<const char*>(reply), int(got < 4 ? got : 4));
    return IsWholeReply(got, reply);
}

DWORD CDriverErgosanaP10::ReadRaw(BYTE (&reply)[kReplySize])
{
    if (!m_pPort)
        return 0;
    Wait(500);
    DWORD got = 0;
    m_pPort->Read(reply, kReplySize, &got);
    return got;
}

bool CDriverErgosanaP10::IsWholeReply(DWORD size, const BYTE* reply)
{
    return size == kReplySize && reply[kReplySize - 1] == '\r';
}

// For "B120" and CR the three characters from position 1 give 120.
BOOL CDriverErgosanaP10::ReplyValue(const BYTE* reply, DWORD size, double* value)
{
    // The echoed letter, then the value's three characters.
    return IsWholeReply(size, reply) &&
           ParseNumber(CString(reinterpret_cast<const char*>(reply + 1), kReplySize - 2), value);
}

BOOL CDriverErgosanaP10::ParseValue(double* value)
{
    BYTE reply[kReplySize] = {};
    const DWORD got = ReadRaw(reply);
    return ReplyValue(reply, got, value);
}

BOOL CDriverErgosanaP10::Query(const char* cmd, double* value)
{
    Wait(100);
    // No reply is asked for here, because SendCommand would then consume the answer that
    // ParseValue needs.
    return SendCommand(cmd, -1.0, FALSE) && ParseValue(value);
}

BOOL CDriverErgosanaP10::Open()
{
    if (!OpenPort())
        return FALSE;
    double load = 0;
    // Reading the load also proves that the bicycle answers.
    if (!SendCommand("S", -1.0, FALSE) || !ReadLoad(&load)) {
        ShowMessage(IDS_ERGO_COMM_FAILED);
        return FALSE;
    }
    m_dLoad = load;
    return TRUE;
}

void CDriverErgosanaP10::Close()
{
    if (m_pPort)
        SendCommand("F", -1.0, FALSE);
    CErgometerDriver::Close();
}

BOOL CDriverErgosanaP10::SetLoad(double watts)
{
    Wait(100);
    // The commanded load stays out of m_dLoad, which GetLastLoad returns as a reported value.
    return SendCommand("W", watts, FALSE);
}

BOOL CDriverErgosanaP10::ReadLoad(double* watts)
{
    return Query("B", watts);
}

double CDriverErgosanaP10::GetLastLoad()
{
    // Read into a local, so that a failed query leaves m_dLoad as it was.
    double load = 0;
    if (ReadLoad(&load))
        m_dLoad = load;
    return m_dLoad;
}

BOOL CDriverErgosanaP10::GetSpeed(double* value, BOOL query)
{
    return query ? Query("D", value) : Cached(value, m_dSpeed);
}

BOOL CDriverErgosanaP10::GetHeartRate(double* value, BOOL query)
{
    return query ? Query("H", value) : Cached(value, m_dHeartRate);
}
