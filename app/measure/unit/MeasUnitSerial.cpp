/*
 * Exchanges one-byte requests with the sensor module over a CRS232 object that Open creates on
 * first use and this unit owns. Each exchange sends its request, reads the answer under the
 * time-outs then in force, and returns FALSE if a step fails. The reading methods collect bytes in
 * a local buffer and pass them to static decoders, which need no port and can be used on stored
 * bytes. Open has to come first, because the exchanges return FALSE while there is no port object.
 */
#include "measure/unit/MeasUnitSerial.h"

#include "application/VamberApp.h"

#include "core/Clock.h"

namespace {

constexpr BYTE kStabilRequest = '1';
constexpr BYTE kPortRequest = '2';
constexpr BYTE kInitRequest = '3';

// The device answers the initialisation check slowly.
constexpr DWORD kInitReadTimeout = 4000;
constexpr DWORD kInitWriteTimeout = 20;
constexpr DWORD kWriteTimeout = 5;
constexpr DWORD kDrainTimeout = 5;
// A line that never falls silent must not keep a drain going for ever.
constexpr int kDrainLimit = 4096;

// The high byte comes first on the line: 0x01, 0x2C gives 0x012C, which is 300.
WORD BigEndian(const BYTE* bytes)
{
    return WORD((bytes[0] << 8) | bytes[1]);
}

// Where the fields of a stabilisation answer stand.
struct StabilLayout {
    int length;
    int oxygen, oxygenDigits;
    int humidity;
    int temperature;
    int blank1, blank2, cr, lf;
};
// Bytes 0-3 hold oxygen, 5-6 humidity and 8-9 temperature; bytes 7 and 13 count towards the length
// but are not checked.
constexpr StabilLayout kStandard = {CMeasUnitSerial::kStabilAnswer, 0, 4, 5, 8, 4, 10, 11, 12};
// With two oxygen digits instead of four, every later field stands two bytes earlier.
constexpr StabilLayout kSpecial = {CMeasUnitSerial::kSpecialStabilAnswer, 0, 2, 3, 6, 2, 8, 9, 10};

} // namespace

CMeasUnitSerial::CMeasUnitSerial(WORD index) : CMeasUnit(index)
{
    m_nPause = 1;
}

CMeasUnitSerial::~CMeasUnitSerial()
{
    Close();
}

BOOL CMeasUnitSerial::Open(int port, BOOL init, DWORD baud)
{
    if (!m_pPort)
        m_pPort = std::make_unique<CRS232>();
    Sleep(50);
    const BOOL open = m_pPort->Open(port, baud);
    m_pPort->SetTimeoutDefaults(0, 0, DWORD(theApp().m_nTimeout.load()), 0, kWriteTimeout);
    if (!open)
        return FALSE;
    // InitDevice ends by setting the working time-outs itself, so SetDefaultTimeouts is called
    // only when the check is skipped.
    if (init)
        return InitDevice();
    return m_pPort->SetDefaultTimeouts() == CRS232::ErrNone;
}

BOOL CMeasUnitSerial::InitDevice()
{
    if (!m_pPort)
        return FALSE;
    BYTE echo = 0;
    DWORD got = 0;
    // The chain stops at the first failure, so the order matters: the long read time-out must be
    // set before the request goes out, and the working time-outs return only after the echo has
    // matched.
    const bool done = m_pPort->SetTimeouts(0, 0, kInitReadTimeout, 0, kInitWriteTimeout) == CRS232::ErrNone &&
                      m_pPort->SendRequest(kInitRequest) == CRS232::ErrNone && m_pPort->Read(1, &echo, &got) &&
                      m_pPort->RequestAcknowledged(echo, kInitRequest) == CRS232::ErrNone &&
                      m_pPort->SetTimeouts(0, 0, DWORD(theApp().m_nTimeout.load()), 0, kWriteTimeout) ==
                          CRS232::ErrNone;
    if (!done && m_bReportFailures)
        m_pPort->ReportError();
    return done;
}

void CMeasUnitSerial::Close()
{
    if (m_pPort)
        m_pPort->Close();
}

BOOL CMeasUnitSerial::SendRequestByte(BYTE byte)
{
    if (!m_pPort || !m_pPort->IsOpen())
        return FALSE;
    BYTE echo = 0;
    DWORD got = 0;
    return m_pPort->SendRequest(byte) == CRS232::ErrNone && m_pPort->Read(1, &echo, &got) &&
           m_pPort->RequestAcknowledged(echo, byte) == CRS232::ErrNone;
}

// Reads byte by byte until a read fails or the limit is reached. The 5 ms time-out lets a silent
// line end the loop quickly instead of costing the full working time-out.
void CMeasUnitSerial::Drain()
{
    if (!m_pPort || !m_pPort->IsOpen())
        return;
    m_pPort->SetTimeouts(0, 0, kDrainTimeout, 0, kDrainTimeout);
    BYTE byte = 0;
    DWORD got = 0;
    for (int n = 0; n < kDrainLimit && m_pPort->Read(1, &byte, &got); ++n) {
    }
    // The next answer needs the working read time-out again; 5 ms would be too short a wait for
    // the device to respond.
    m_pPort->SetDefaultTimeouts();
}

BOOL CMeasUnitSerial::ReadPort()
{
    const int length = theApp().m_nPacketLength;
    // Only these two lengths may pass: the buffer holds 14 bytes, and DecodePacket knows no other
    // layout.
    if (!m_pPort || !m_pPort->IsOpen() || (length != kShortPacket && length != kLongPacket))
        return FALSE;
    BYTE packet[kLongPacket] = {};
    if (m_pPort->SendRequest(kPortRequest) != CRS232::ErrNone ||
        !m_pPort->ReadPacket(DWORD(length), packet, TRUE, length == kLongPacket))
        return FALSE;
    // Decoding happens only after a complete packet, so a failed read leaves the previous words in
    // m_port.
    DecodePacket(packet, length, m_port);
    return TRUE;
}

// Uses bytes 0-5 of a short packet and 0-11 of a long one. Words 2 and 4 are not written, nor are
// 5 to 7 for a short packet, so they keep their old contents.
void CMeasUnitSerial::DecodePacket(const BYTE* packet, int length, tagKelmPort& port)
{
    port.value[0] = SHORT(BigEndian(packet));
    // Word 1 alone is converted from sign and magnitude; the others are two's complement, where
    // 0xFFFE becomes -2.
    port.value[1] = FromSignMagnitude(BigEndian(packet + 2));
    port.value[3] = SHORT(BigEndian(packet + 4));
    if (length == kLongPacket) {
        port.value[5] = SHORT(BigEndian(packet + 6));
        port.value[6] = SHORT(BigEndian(packet + 8));
        port.value[7] = SHORT(BigEndian(packet + 10));
    }
}

BOOL CMeasUnitSerial::ReadStabilValues(double* oxygen, double* temperature, double* humidity)
{
    return ReadStabil(theApp().m_nWessantStabilisation != 0, oxygen, temperature, humidity);
}

BOOL CMeasUnitSerial::ReadStabilValuesStd(double* oxygen, double* temperature, double* humidity)
{
    return ReadStabil(false, oxygen, temperature, humidity);
}

BOOL CMeasUnitSerial::ReadStabil(bool special, double* oxygen, double* temperature, double* humidity)
{
    if (!m_pPort || !m_pPort->IsOpen())
        return FALSE;
    // This answer carries neither echo nor sum, so bytes left over from an earlier exchange would
    // shift its fields unnoticed until the layout check refused it.
    Drain();
    BYTE answer[kStabilAnswer] = {};
    DWORD got = 0;
    const int length = special ? kSpecialStabilAnswer : kStabilAnswer;
    if (m_pPort->SendRequest(kStabilRequest) != CRS232::ErrNone || !m_pPort->Read(DWORD(length), answer, &got))
        return FALSE;
    return DecodeStabil(answer, int(got), special, theApp().m_dStabilO2Divider, oxygen, temperature, humidity);
}

BOOL CMeasUnitSerial::DecodeStabil(const BYTE* answer, int count, bool special, double divider, double* oxygen,
                                   double* temperature, double* humidity)
{
    const StabilLayout& layout = special ? kSpecial : kStandard;
    if (count != layout.length || answer[layout.blank1] != ' ' || answer[layout.blank2] != ' ' ||
        answer[layout.cr] != '\r' || answer[layout.lf] != '\n')
        return FALSE;
    // In the standard layout, oxygen "00D1" is 209, giving 20.9 with a divider of 1 (0 counts as
    // 1); temperature "2C" is 44 half degrees, giving 22.0; humidity "2D" is 45.
    const int o2 = HexNumber(answer + layout.oxygen, layout.oxygenDigits);
    const int halfDegrees = HexNumber(answer + layout.temperature, 2);
    const int relative = HexNumber(answer + layout.humidity, 2);
    // All three fields are tested before the first output is written, so a refused answer leaves
    // the caller's values unchanged.
    if (o2 < 0 || halfDegrees < 0 || relative < 0)
        return FALSE;
    *oxygen = o2 * 0.1 / (divider != 0.0 ? divider : 1.0);
    *temperature = halfDegrees * 0.5;
    *humidity = relative;
    return TRUE;
}
