/*
 * Drives a serial port with byte commands and packets that can carry a checksum and an acknowledge
 * byte. Open checks the baud rate, takes the port, and applies line settings and time-outs before
 * it reports success; the exchange functions then work on that handle. The last command sent is
 * kept so that a later reply can be compared with it, and GetErrorText puts the code in m_nError
 * into words.
 */
#include "devices/RS232.h"

#include "ui/MessageBox.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"

namespace {

constexpr UINT kErrorList = 40004;

struct BaudPair {
    DWORD rate;
    DWORD bit;
};
// Both conversions search this table, and Open refuses a rate that is not in it.
constexpr BaudPair kBauds[] = {
    {CBR_110, BAUD_110},     {CBR_300, BAUD_300},       {CBR_600, BAUD_600},     {CBR_1200, BAUD_1200},
    {CBR_2400, BAUD_2400},   {CBR_4800, BAUD_4800},     {CBR_9600, BAUD_9600},   {CBR_14400, BAUD_14400},
    {CBR_19200, BAUD_19200}, {CBR_38400, BAUD_38400},   {CBR_56000, BAUD_56K},   {CBR_57600, BAUD_57600},
    {CBR_115200, BAUD_115200}, {CBR_128000, BAUD_128K},
};

} // namespace

CRS232::~CRS232()
{
    Close();
}

void CRS232::Init(CObject* settings, int timeout)
{
    CBaseInterface::Init(settings, timeout);
    if (auto* data = dynamic_cast<CRSPortData*>(settings))
        m_pSettings = std::make_unique<CRSPortData>(*data);
}

BOOL CRS232::Open()
{
    if (!m_pSettings || !Open(m_pSettings->m_nPort, m_pSettings->m_dwBaudRate))
        return FALSE;
    // All three handles are the same port, so Close closes just one of them.
    m_hRead = m_hWrite = m_hPort;
    return TRUE;
}

int CRS232::Open(int port, DWORD baud)
{
    if (IsOpen() && !Close()) {
        m_nError = ErrClose;
        return FALSE;
    }
    if (!BaudRateToBaudBit(baud)) {
        m_nError = ErrUnsupported;
        return FALSE;
    }
    CString name;
    // The device prefix is needed for port numbers above 9; COM10 cannot be opened by its plain
    // name.
    name.Format("\\\\.\\COM%d", port);
    m_hPort = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, m_dwOpenFlags, nullptr);
    if (m_hPort == INVALID_HANDLE_VALUE) {
        m_nError = ErrOpen;
        return FALSE;
    }
    m_dwBaudRate = baud;
    int result = Init();
    if (result == 0 && SetDefaultTimeouts() == 0) {
        m_nError = ErrNone;
        return TRUE;
    }
    // Init returns its error code, while SetDefaultTimeouts has already stored its own in
    // m_nError.
    if (result != 0)
        m_nError = BYTE(result);
    // Close may write ErrClose, so the cause of the failure is saved and put back.
    BYTE failed = m_nError;
    Close();
    m_nError = failed;
    return FALSE;
}

int CRS232::Init()
{
    COMMPROP prop{};
    DCB dcb{};
    if (!GetCommProperties(m_hPort, &prop) || !GetCommState(m_hPort, &dcb))
        return ErrOperation;
    bool unsupported = false;
    // A setting is changed only where it differs from the wanted one, so a driver that cannot
    // change it still passes when it already has the right value.
    if (dcb.BaudRate != m_dwBaudRate) {
        if (prop.dwSettableParams & SP_BAUD)
            dcb.BaudRate = m_dwBaudRate;
        else
            unsupported = true;
    }
    if (dcb.fParity) {
        if (prop.dwSettableParams & SP_PARITY_CHECK)
            dcb.fParity = 0;
        else
            unsupported = true;
    }
    dcb.fBinary = 1;
    dcb.fAbortOnError = 1;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    // With DTR and RTS set to disabled the driver does not toggle them; Shake can set them through
    // EscapeCommFunction.
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = 0;
    dcb.fTXContinueOnXoff = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fErrorChar = 0;
    dcb.fNull = 0;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    if (dcb.ByteSize != 8) {
        if ((prop.dwSettableParams & SP_DATABITS) && (prop.wSettableData & DATABITS_8))
            dcb.ByteSize = 8;
        else
            unsupported = true;
    }
    if (dcb.Parity != NOPARITY) {
        if ((prop.dwSettableParams & SP_PARITY) && (prop.wSettableStopParity & PARITY_NONE))
            dcb.Parity = NOPARITY;
        else
            unsupported = true;
    }
    if (dcb.StopBits != ONESTOPBIT) {
        if ((prop.dwSettableParams & SP_STOPBITS) && (prop.wSettableStopParity & STOPBITS_10))
            dcb.StopBits = ONESTOPBIT;
        else
            return ErrUnsupported;
    }
    if (unsupported)
        return ErrUnsupported;
    return SetCommState(m_hPort, &dcb) ? ErrNone : ErrOperation;
}

BOOL CRS232::Close()
{
    if (!IsOpen())
        return TRUE;
    if (!CloseHandle(m_hPort)) {
        m_nError = ErrClose;
        return FALSE;
    }
    m_hPort = m_hRead = m_hWrite = INVALID_HANDLE_VALUE;
    return TRUE;
}

int CRS232::SetTimeouts(DWORD readInterval, DWORD readMultiplier, DWORD readConstant, DWORD writeMultiplier,
                        DWORD writeConstant)
{
    COMMPROP prop{};
    COMMTIMEOUTS timeouts{readInterval, readMultiplier, readConstant, writeMultiplier, writeConstant};
    bool done = GetCommProperties(m_hPort, &prop) && SetCommTimeouts(m_hPort, &timeouts);
    m_nError = done ? ErrNone : ErrOperation;
    return m_nError;
}

void CRS232::SetTimeoutDefaults(DWORD readInterval, DWORD readMultiplier, DWORD readConstant,
                                DWORD writeMultiplier, DWORD writeConstant)
{
    // Stores the values without touching the port; the next Open or SetDefaultTimeouts applies
    // them.
    m_dwReadInterval = readInterval;
    m_dwReadMultiplier = readMultiplier;
    m_dwReadConstant = readConstant;
    m_dwWriteMultiplier = writeMultiplier;
    m_dwWriteConstant = writeConstant;
}

int CRS232::SetDefaultTimeouts()
{
    return SetTimeouts(m_dwReadInterval, m_dwReadMultiplier, m_dwReadConstant, m_dwWriteMultiplier,
                       m_dwWriteConstant);
}

int CRS232::SendRequestWriteFile(BYTE cmd)
{
    m_nLastCmd = cmd;
    DWORD written = 0;
    bool done = WriteFile(m_hPort, &cmd, 1, &written, nullptr) && written == 1;
    m_nError = done ? ErrNone : ErrWrite;
    return m_nError;
}

int CRS232::SendPacket(DWORD len, BYTE* buf, int bAck, int bSum)
{
    if (len == 0)
        return FALSE;
    // The last byte of the caller's buffer is reserved for the sum and gets overwritten: with len
    // 4, buf[3] becomes the sum over buf[0] to buf[2].
    if (bSum)
        buf[len - 1] = Sum8(buf, len - 1);
    DWORD written = 0;
    if (!WriteFile(m_hPort, buf, len, &written, nullptr) || written != len)
        return FALSE;
    if (!bAck)
        return TRUE;
    m_nLastCmd = buf[0];
    BYTE ack = 0;
    if (!Read(1, &ack, &written))
        return FALSE;
    return RequestAcknowledged(ack, 0) == ErrNone;
}

int CRS232::ReadPacket(DWORD len, BYTE* buf, int bAck, int bSum)
{
    DWORD got = 0;
    if (!Read(len, buf, &got))
        return FALSE;
    // The acknowledge byte is last and the sum comes before it: with len 10, data is at 0 to 7,
    // the sum at 8 and the acknowledge at 9. The sum is taken from len - 2 even when bAck is off.
    if (bAck && len >= 1 && RequestAcknowledged(buf[len - 1], 0) != ErrNone)
        return FALSE;
    if (bSum && len >= 2 && !RequestCRC(buf, buf[len - 2], len - 2))
        return FALSE;
    return TRUE;
}

int CRS232::RequestAcknowledged(BYTE got, BYTE expected)
{
    // Zero stands for the last command sent, so zero itself cannot be asked for explicitly.
    if (expected == 0)
        expected = m_nLastCmd;
    m_nError = got == expected ? ErrNone : ErrAcknowledge;
    return m_nError;
}

int CRS232::RequestCRC(BYTE* data, BYTE sum, DWORD n)
{
    m_nError = Sum8(data, n) == sum ? ErrNone : ErrCheckSum;
    // Gives true for a match, unlike RequestAcknowledged, which returns the error code.
    return m_nError == ErrNone;
}

BOOL CRS232::Read(DWORD len, BYTE* buf, DWORD* done)
{
    DWORD got = 0;
    if (!ReadFile(m_hPort, buf, len, &got, nullptr)) {
        m_nError = ErrRead;
    } else {
        // ReadFile succeeds with fewer bytes when the time-out expires, so a short count is what
        // reveals it.
        m_nError = got < len ? ErrReadTimeout : ErrNone;
    }
    if (done)
        *done = got;
    return m_nError == ErrNone;
}

BOOL CRS232::Shake(DWORD func)
{
    return IsOpen() && EscapeCommFunction(m_hPort, func);
}

CString CRS232::GetErrorText() const
{
    if (m_nError == ErrNone)
        return LoadListItem(kErrorList, 0);
    // Item 0 is the text for no error and item 1 the common lead, so error code 3 reads item 4.
    return LoadListItem(kErrorList, 1) + LoadListItem(kErrorList, m_nError + 1);
}

void CRS232::ReportError() const
{
    MsgBox(GetErrorText(), m_nError ? MB_ICONEXCLAMATION : MB_ICONINFORMATION);
}

DWORD CRS232::BaudRateToBaudBit(DWORD rate)
{
    for (const BaudPair& pair : kBauds)
        if (pair.rate == rate)
            return pair.bit;
    return 0;
}

DWORD CRS232::BaudBitToBaudRate(DWORD bit)
{
    for (const BaudPair& pair : kBauds)
        if (pair.bit == bit)
            return pair.rate;
    return 0;
}
