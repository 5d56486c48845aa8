/*
 * Drives one comm port with blocking Win32 calls: Open applies the settings record, and the other
 * operations work on the handle in m_hComm. That handle doubles as the open flag, so a closed port
 * makes them return FALSE. Reads end on the total time-out and may bring fewer bytes than asked,
 * which is why the raw and frame reads go by the byte count and not by ReadFile's result.
 */
#include "measure/unit/SerialPort.h"

#include "core/LastError.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kFrameSyncLimit = 0x14; // a frame's last byte is below this (a sequence count)

} // namespace

// The defaults replace zeros in the object's own copy, so Settings() reports the values really
// used.
CSerialPort::CSerialPort(const SerialPortSettings& settings) : m_settings(settings)
{
    if (m_settings.port == 0)
        m_settings.port = 2;
    if (m_settings.baudRate == 0)
        m_settings.baudRate = CBR_9600;
    if (m_settings.readTimeout == 0)
        m_settings.readTimeout = 100;
    if (m_settings.byteSize == 0)
        m_settings.byteSize = 8;
}

CSerialPort::~CSerialPort()
{
    Close();
}

CString CSerialPort::PortName() const
{
    CString name;
    if (m_settings.port >= 1 && m_settings.port <= kMaxPort)
        name.Format("COM%u", unsigned(m_settings.port));
    return name;
}

BOOL CSerialPort::Open()
{
    // The port is opened without sharing, so a handle still held here would make CreateFile fail.
    if (IsOpen())
        Close();
    CString name = PortName();
    if (name.IsEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE h = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    // Stored before the line is configured, so that Close can release it if a later step fails.
    m_hComm = h;

    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    COMMTIMEOUTS timeouts{};
    // The present state is read first, so the DCB fields not set below keep the driver's values.
    bool ok = GetCommState(h, &dcb);
    if (ok) {
        dcb.BaudRate = m_settings.baudRate;
        dcb.fParity = m_settings.parityCheck & 1;
        dcb.ByteSize = m_settings.byteSize;
        dcb.Parity = m_settings.parity;
        dcb.StopBits = m_settings.stopBits;
        ok = SetCommState(h, &dcb) && GetCommTimeouts(h, &timeouts);
    }
    if (ok) {
        timeouts.ReadTotalTimeoutConstant = m_settings.readTimeout;
        timeouts.WriteTotalTimeoutConstant = kWriteTimeout;
        ok = SetCommTimeouts(h, &timeouts);
    }
    if (!ok) {
        // Close may change the last error, so the cause of the failure is saved and put back.
        DWORD error = GetLastError();
        Close();
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CSerialPort::Close()
{
    // The exchange hands the handle to one caller only, so two threads closing at once cannot
    // close it twice.
    HANDLE h = m_hComm.exchange(nullptr);
    return h ? CloseHandle(h) : FALSE;
}

BOOL CSerialPort::Purge()
{
    if (!IsOpen())
        return FALSE;
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(m_hComm, &errors, &stat))
        return FALSE;
    BYTE scrap[256];
    // Asks only for bytes already counted in the queue, so it need not wait for the time-out; 600
    // bytes go as 256, 256 and 88. Later arrivals stay in the queue.
    for (DWORD left = stat.cbInQue; left > 0;) {
        DWORD got = 0;
        if (!ReadFile(m_hComm, scrap, std::min<DWORD>(left, sizeof(scrap)), &got, nullptr) || got == 0)
            break;
        left -= std::min(left, got);
    }
    return TRUE;
}

BOOL CSerialPort::EscapeComm(DWORD function)
{
    if (!IsOpen())
        return FALSE;
    return EscapeCommFunction(m_hComm, function);
}

BOOL CSerialPort::Read(BYTE* buffer, DWORD n, DWORD* count)
{
    if (!IsOpen())
        return FALSE;
    DWORD got = 0;
    ReadFile(m_hComm, buffer, n, &got, nullptr);
    *count = got;
    return TRUE;
}

BOOL CSerialPort::Write(const BYTE* buffer, DWORD n, DWORD* count)
{
    if (!IsOpen())
        return FALSE;
    DWORD written = 0;
    BOOL ok = WriteFile(m_hComm, buffer, n, &written, nullptr);
    *count = written;
    return ok && written == n;
}

DWORD CSerialPort::ReadRest(BYTE* buffer, DWORD have, DWORD n)
{
    // A read that brings bytes gets its allowance back, so the loop ends when the buffer is full
    // or after two empty reads in total, even if they are not consecutive.
    int allowance = 2;
    while (have < n && allowance > 0) {
        --allowance;
        DWORD got = 0;
        ReadFile(m_hComm, buffer + have, n - have, &got, nullptr);
        if (got > 0)
            ++allowance;
        have += std::min(got, n - have);
    }
    return have;
}

BOOL CSerialPort::ReadFrame(BYTE* buffer, DWORD n, DWORD* count, BYTE start)
{
    if (!IsOpen())
        return FALSE;
    *count = 0;
    if (n == 0)
        return FALSE;
    DWORD got = 0;
    ReadFile(m_hComm, buffer, n, &got, nullptr);
    if (got == 0)
        return FALSE;
    DWORD have = ReadRest(buffer, std::min(got, n), n);
    *count = have;
    // A short frame fails, but its byte count has already been passed to the caller.
    if (have < n)
        return FALSE;
    if (buffer[0] == start)
        return TRUE;

    // Out of step: the frame probably begins at a start byte that follows the end of the last one.
    DWORD p = 1;
    // With n = 16 and a match at p = 5, 11 bytes move to the front and 5 more are read. Without a
    // match p reaches n, nothing is kept and a whole frame's length is read anew.
    while (p < n && !(buffer[p] == start && buffer[p - 1] < kFrameSyncLimit))
        ++p;
    DWORD kept = n - p;
    std::memmove(buffer, buffer + p, kept);
    DWORD more = 0;
    // This single read may fall short and the method still returns TRUE, so the count must be
    // checked.
    if (p > 0)
        ReadFile(m_hComm, buffer + kept, p, &more, nullptr);
    *count = kept + std::min(more, p);
    return TRUE;
}

BOOL CSerialPort::SetReadTimeout(DWORD milliseconds)
{
    if (!IsOpen())
        return FALSE;
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(m_hComm, &timeouts))
        return FALSE;
    timeouts.ReadTotalTimeoutConstant = milliseconds;
    if (!SetCommTimeouts(m_hComm, &timeouts))
        return FALSE;
    // Recorded only once the driver has accepted it; a later Open applies this value again.
    m_settings.readTimeout = milliseconds;
    return TRUE;
}

BOOL CSerialPort::GetReadTimeout(DWORD* milliseconds)
{
    if (!IsOpen())
        return FALSE;
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(m_hComm, &timeouts))
        return FALSE;
    *milliseconds = timeouts.ReadTotalTimeoutConstant;
    return TRUE;
}
