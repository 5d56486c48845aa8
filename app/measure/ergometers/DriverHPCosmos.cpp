/*
 * Exchanges checksummed frames with the treadmill. SendCommand repeats a frame until it is
 * acknowledged, ReadReply collects the answer up to ETB, DecodeReply checks it and ReplyValue cuts
 * out the number; Query joins these steps. The setters also read a reply after sending. They store
 * the commanded value before sending, so a getter called without a query gives the last command
 * even if it failed.
 */
#include "measure/ergometers/DriverHPCosmos.h"

namespace {

constexpr BYTE SOH = 0x01;
constexpr BYTE ACK = 0x06;
constexpr BYTE ETB = 0x17;
constexpr int kAttempts = 5;
constexpr int kMaxReply = 25;
// Speeds are km/h in this class and m/s on the line: 10 km/h goes out as 2.8.
constexpr double kKmhToMs = 0.2777777777777778;

unsigned ByteSum(const BYTE* bytes, size_t n)
{
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += bytes[i];
    return sum;
}

bool IsDigit(BYTE b)
{
    return b >= '0' && b <= '9';
}

} // namespace

CDriverHPCosmos::CDriverHPCosmos(const ErgometerSetup& setup) : CErgometerDriver(ERGO_HPCOSMOS, setup) {}

CDriverHPCosmos::~CDriverHPCosmos()
{
    Close();
}

// "S02" with 2.78 becomes "S02 2.8"; its bytes add up to 365, so the frame is SOH, "S02 2.8",
// "65", ETB. The padding blank counts in the sum.
std::vector<BYTE> CDriverHPCosmos::BuildFrame(const CString& code, double value)
{
    CString text = code;
    if (value != -1.0) {
        CString number;
        number.Format("%4.1f", value);
        // The locale may give a decimal comma; it must be replaced before the sum is taken.
        number.Replace(',', '.');
        text += number;
    }
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.GetString());
    std::vector<BYTE> frame{SOH};
    frame.insert(frame.end(), bytes, bytes + text.GetLength());
    // Always two digits: the treadmill reads the checksum from the two characters before ETB.
    CString sum;
    sum.Format("%02u", ByteSum(bytes, size_t(text.GetLength())) % 100);
    frame.insert(frame.end(), sum.GetString(), sum.GetString() + sum.GetLength());
    frame.push_back(ETB);
    return frame;
}

BOOL CDriverHPCosmos::SendCommand(const CString& code, double value)
{
    if (!m_pPort)
        return FALSE;
    // BuildFrame tests for exactly -1, so other negative values are turned into it here.
    std::vector<BYTE> frame = BuildFrame(code, value < 0 ? -1.0 : value);
    // Drops old bytes, which would otherwise be taken for the answer to this frame.
    m_pPort->Purge();
    BOOL written = FALSE;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        DWORD count = 0;
        written = m_pPort->Write(frame.data(), DWORD(frame.size()), &count) && count == frame.size();
        BYTE answer = 0;
        if (ReadByte(answer) && answer == ACK)
            break;
    }
    return written;
}

void CDriverHPCosmos::Acknowledge(bool purgeFirst)
{
    if (purgeFirst) {
        SendFrame(&ACK, 1);
    } else if (m_pPort) {
        DWORD count = 0;
        m_pPort->Write(&ACK, 1, &count);
    }
}

BOOL CDriverHPCosmos::ReadReply(CString& text)
{
    text.Empty();
    BYTE reply[kMaxReply];
    int n = 0;
    bool ended = false;
    // Without an ETB the loop ends on silence or at 25 bytes; DecodeReply then refuses the frame
    // because its last byte is not ETB.
    while (n < kMaxReply && ReadByte(reply[n])) {
        if (reply[n] == ETB) {
            ended = true;
            break;
        }
        ++n;
    }
    const BOOL good = DecodeReply(reply, ended ? n + 1 : n, text);
    Acknowledge(good);
    return good;
}

BOOL CDriverHPCosmos::DecodeReply(const BYTE* reply, int size, CString& text)
{
    text.Empty();
    // n is the position of ETB; the two checksum digits stand before it, after SOH.
    const int n = size - 1;
    // The range of n is tested first: it keeps the indexes and the length n - 3 from going
    // negative, also for size 0. For SOH, "S02 2.865", ETB the size is 11 and n is 10; seven bytes
    // are summed to 365, and 65 matches the digits.
    const bool good = n >= 3 && n < kMaxReply && reply[0] == SOH && reply[n] == ETB && IsDigit(reply[n - 2]) &&
                      IsDigit(reply[n - 1]) &&
                      ByteSum(reply + 1, size_t(n - 3)) % 100 ==
                          unsigned((reply[n - 2] - '0') * 10 + (reply[n - 1] - '0'));
    if (!good)
        return FALSE;
    text = CString(reinterpret_cast<const char*>(reply + 1), n - 1);
    return TRUE;
}

// "S02 2.865" has nine characters, so four are taken from position 3: " 2.8". More than five are
// required so that at least one belongs to the value.
BOOL CDriverHPCosmos::ReplyValue(const CString& text, double* value)
{
    // The code's three characters, the value, the two checksum digits.
    return text.GetLength() > 5 && ParseNumber(text.Mid(3, text.GetLength() - 5), value);
}

BOOL CDriverHPCosmos::ParseValue(double* value)
{
    CString text;
    return ReadReply(text) && ReplyValue(text, value);
}

BOOL CDriverHPCosmos::Open()
{
    if (!OpenPort())
        return FALSE;
    Wait(100);
    m_pPort->Purge();
    // Commanding grade 0 also tests the link, since SetSlope needs a good reply.
    if (!SetSlope(0.0)) {
        ShowMessage(IDS_ERGO_COMM_FAILED);
        return FALSE;
    }
    return TRUE;
}

BOOL CDriverHPCosmos::SetSpeed(double speed)
{
    m_dSpeed = speed;
    Wait(100);
    CString reply;
    return SendCommand("S02", speed * kKmhToMs) && ReadReply(reply);
}

BOOL CDriverHPCosmos::SetSlope(double grade)
{
    m_dSlope = grade;
    Wait(100);
    // The reply is read even when the write failed, unlike in SetSpeed.
    BOOL sent = SendCommand("E03", grade);
    CString reply;
    BOOL replied = ReadReply(reply);
    return sent && replied;
}

BOOL CDriverHPCosmos::Query(const char* code, double* value)
{
    // The result is not tested; the reply decides whether the query worked.
    SendCommand(code, -1.0);
    return ParseValue(value);
}

BOOL CDriverHPCosmos::GetSpeed(double* value, BOOL query)
{
    if (!query)
        return Cached(value, m_dSpeed);
    Wait(100);
    if (!Query("S01", value))
        return FALSE;
    *value *= 3.6;
    return TRUE;
}

BOOL CDriverHPCosmos::GetSlope(double* value, BOOL query)
{
    if (!query)
        return Cached(value, m_dSlope);
    Wait(100);
    return Query("E01", value);
}

BOOL CDriverHPCosmos::GetHeartRate(double* value, BOOL query)
{
    if (!query)
        return Cached(value, m_dHeartRate);
    double signal = 0;
    // The rate is asked for only when "P00" answers 1; otherwise the caller gets 0 and FALSE.
    if (Query("P00", &signal) && int(signal) == 1) {
        Wait(100);
        if (Query("P01", value))
            return TRUE;
    }
    *value = 0;
    return FALSE;
}

BOOL CDriverHPCosmos::QueryV00(double* value)
{
    return Query("V00", value);
}
