/*
 * Ties each ergometer type code to its line settings and driver class, and supplies the port,
 * framing and parsing helpers the model drivers build on. OpenPort looks up the model by m_type,
 * adds port and time-out from the setup and creates m_pPort. The send and read helpers work
 * through that port and report failure while there is none, so OpenPort comes first and Close ends
 * their use. The value parsers write the caller's number only on success, so a damaged answer
 * leaves the earlier reading in place.
 */
#include "measure/ergometers/ErgometerDriver.h"

#include "core/Clock.h"
#include "measure/ergometers/DriverErgosanaP10.h"
#include "measure/ergometers/DriverHPCosmos.h"
#include "measure/ergometers/DriverKTR90.h"
#include "measure/ergometers/DriverMonark829.h"
#include "measure/ergometers/DriverQ418A.h"
#include "measure/ergometers/DriverQ418C.h"
#include "measure/ergometers/DriverT2000.h"
#include "measure/ergometers/DriverVLT100.h"

#include <charconv>
#include <string>

namespace {

constexpr SerialPortSettings Line(DWORD baud, BYTE byteSize = 8, BYTE parity = NOPARITY, BYTE stopBits = ONESTOPBIT)
{
    // Port and time-out keep their defaults here, since they belong to the installation and not to
    // the model; OpenPort fills them in.
    SerialPortSettings line;
    line.baudRate = baud;
    line.byteSize = byteSize;
    line.parity = parity;
    line.stopBits = stopBits;
    return line;
}

// A driven model needs both a row here and a case in CreateErgometerDriver: without the row
// OpenPort falls back to default line settings, without the case no driver is made.
const ErgometerModel kModels[] = {
    {ERGO_HPCOSMOS, 36047, Line(CBR_9600)},
    {ERGO_T2000, 36157, Line(CBR_9600)},
    {ERGO_Q418C, 36751, Line(CBR_115200)},
    {ERGO_Q418A, 36753, Line(CBR_4800)},
    {ERGO_TRACKMASTER, 36754, Line(CBR_4800)},
    {ERGO_MONARK839, 36049, Line(CBR_4800)},
    {ERGO_MONARK829, 36048, Line(CBR_1200, 7, SPACEPARITY)},
    {ERGO_ERGOSANA_P10, 36750, Line(CBR_4800)},
    // The bicycle's parity is not checked on receipt.
    {ERGO_VLT100, 36046, Line(CBR_1200, 8, EVENPARITY, TWOSTOPBITS)},
    {ERGO_KTR90, 36752, Line(CBR_115200)},
};

} // namespace

const ErgometerModel* FindErgometerModel(int type)
{
    for (const ErgometerModel& model : kModels)
        if (model.type == type)
            return &model;
    return nullptr;
}

std::unique_ptr<CErgometerDriver> CreateErgometerDriver(int type, const ErgometerSetup& setup)
{
    switch (type) {
    case ERGO_HPCOSMOS:
        return std::make_unique<CDriverHPCosmos>(setup);
    case ERGO_T2000:
        return std::make_unique<CDriverT2000>(setup);
    case ERGO_Q418C:
        return std::make_unique<CDriverQ418C>(setup);
    // Both codes share one class, so the type is passed along to tell them apart.
    case ERGO_Q418A:
    case ERGO_TRACKMASTER:
        return std::make_unique<CDriverQ418A>(setup, type);
    case ERGO_MONARK839:
        return std::make_unique<CDriverMonark839>(setup);
    case ERGO_MONARK829:
        return std::make_unique<CDriverMonark829>(setup);
    case ERGO_ERGOSANA_P10:
        return std::make_unique<CDriverErgosanaP10>(setup);
    case ERGO_VLT100:
        return std::make_unique<CDriverVLT100>(setup);
    case ERGO_KTR90:
        return std::make_unique<CDriverKTR90>(setup);
    default:
        return nullptr;
    }
}

// Cuts at the upper end only: a negative value comes back unchanged with 'clamped' false, which is
// why CommandText tests the sign first.
double FitField(double value, double maximum, bool& clamped)
{
    clamped = value > maximum;
    return clamped ? maximum : value;
}

// The setup is kept as a copy, so a port or time-out changed later in the program takes effect
// only with a new driver.
CErgometerDriver::CErgometerDriver(int type, const ErgometerSetup& setup) : m_type(type), m_setup(setup) {}

CErgometerDriver::~CErgometerDriver() = default;

// Can be called again or without an open port: after the reset m_pPort is null and nothing is
// done.
void CErgometerDriver::Close()
{
    if (m_pPort) {
        m_pPort->Close();
        m_pPort.reset();
    }
}

BOOL CErgometerDriver::OpenPort()
{
    const ErgometerModel* model = FindErgometerModel(m_type);
    SerialPortSettings settings = model ? model->line : SerialPortSettings{};
    settings.port = m_setup.port;
    settings.readTimeout = m_setup.timeout;
    m_pPort = std::make_unique<CSerialPort>(settings);
    return m_pPort->Open();
}

BOOL CErgometerDriver::SendFrame(const BYTE* frame, DWORD n)
{
    if (!m_pPort)
        return FALSE;
    // An answer left over from an earlier command would otherwise be read as the answer to this
    // one.
    m_pPort->Purge();
    DWORD written = 0;
    // A write that succeeds but is cut short counts as a failure, because the device would get an
    // incomplete command.
    return m_pPort->Write(frame, n, &written) && written == n;
}

// Exactly the characters of the text go out, so a command that needs a terminator must already
// contain it.
BOOL CErgometerDriver::SendText(const CString& text)
{
    return SendFrame(reinterpret_cast<const BYTE*>(text.GetString()), DWORD(text.GetLength()));
}

bool CErgometerDriver::ReadByte(BYTE& byte)
{
    DWORD got = 0;
    return m_pPort && m_pPort->Read(&byte, 1, &got) && got == 1;
}

BOOL CErgometerDriver::ReadBytes(CString& text, int count)
{
    if (count < 0)
        count = 3;
    std::string bytes;
    BYTE byte = 0;
    // The size is tested before reading, so once 'count' bytes are in no further read waits for
    // the time-out. A count of 0 reads nothing and gives FALSE.
    while (int(bytes.size()) < count && ReadByte(byte))
        bytes.push_back(char(byte));
    // The explicit length keeps a zero byte from ending the text early.
    text = CString(bytes.data(), int(bytes.size()));
    return !bytes.empty();
}

BOOL CErgometerDriver::ReadSecondByte(double* value)
{
    BYTE bytes[2] = {0, 0};
    int got = 0;
    // The index test comes first, so bytes[got] stays inside the array; a failed read ends the
    // loop with the number of bytes that came.
    while (got < 2 && ReadByte(bytes[got]))
        ++got;
    return SecondByteValue(bytes, got, value);
}

BOOL CErgometerDriver::SecondByteValue(const BYTE* bytes, int count, double* value)
{
    // A single byte is an answer cut short: taken as 0 it would enter the test as a reading.
    if (count != 2)
        return FALSE;
    *value = double(bytes[1]);
    return TRUE;
}

CString CErgometerDriver::CommandText(const CString& cmd, double value, int digits, bool& clamped)
{
    clamped = false;
    // A negative value, such as -1, means a command without a parameter.
    if (value < 0)
        return cmd;
    // The limit is ten to the power 'digits', less one. With 3 digits it is 999: 7.9 goes as
    // "007", 1234 as "999" with 'clamped' set. Even 999.5 sets it, as the comparison is made
    // before the fraction is dropped.
    double largest = 1;
    for (int i = 0; i < digits; ++i)
        largest *= 10;
    CString number;
    number.Format("%.*d", digits, int(FitField(value, largest - 1, clamped)));
    return cmd + number;
}

void CErgometerDriver::ShowMessage(UINT id) const
{
    // Either callback of the setup may be left empty, and calling an empty std::function throws.
    if (m_setup.showMessage)
        m_setup.showMessage(id);
}

BOOL CErgometerDriver::Cached(double* value, double cached)
{
    *value = cached;
    return TRUE;
}

void CErgometerDriver::Wait(DWORD milliseconds)
{
    Sleep(milliseconds);
}

BOOL CErgometerDriver::ParseNumber(const CString& text, double* value)
{
    std::string s(text.GetString(), size_t(text.GetLength()));
    // A coarse filter: the range from '+' to '9' also lets ',' and '/' through, and signs in the
    // wrong place; the digit loop below refuses those.
    for (char c : s)
        if (c < '+' || c > '9')
            return FALSE;
    // One sign at most, then digits with one point at most and a digit somewhere: "1.2.3", "12-5",
    // "+" or nothing at all is a damaged or empty reply, never a reading of 1.2, 12 or 0.
    size_t at = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
    // The sign is taken off by hand because from_chars does not accept a leading '+'. "-12.5" is
    // parsed as 12.5 and negated at the end.
    const bool negative = at == 1 && s[0] == '-';
    const std::string number = s.substr(at);
    bool digit = false;
    int points = 0;
    for (char c : number) {
        digit = digit || (c >= '0' && c <= '9');
        points += c == '.';
        if ((c < '0' || c > '9') && c != '.')
            return FALSE;
    }
    if (!digit || points > 1)
        return FALSE;
    // The text is known to be digits with at most one point, so only the error code needs testing:
    // a number too large for a double gives FALSE. from_chars ignores the locale, so '.' stays the
    // decimal point.
    double magnitude = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), magnitude, std::chars_format::fixed).ec !=
        std::errc())
        return FALSE;
    *value = negative ? -magnitude : magnitude;
    return TRUE;
}
