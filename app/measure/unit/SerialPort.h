// The measurement core's serial port: one device's line over the comm API, opened with a settings
// record, with raw reads and writes, a resynchronising frame read, dropping of pending input, the
// DTR line and the read time-out. One driver owns a port and uses it from one thread at a time.
#pragma once

#include "core/Object.h"
#include "core/String.h"
#include "devices/CommApi.h"

#include <atomic>

// How a port is opened; zeros stand for the defaults (COM2, 9600 Bd, 100 ms, 8 data bits).
struct SerialPortSettings {
    DWORD port = 0;        // "COMn"; 0 means 2
    DWORD baudRate = 0;    // 0 means 9600
    DWORD readTimeout = 0; // total read time-out in ms; 0 means 100
    BYTE parityCheck = 0;  // bit 0: check parity on receipt
    BYTE byteSize = 0;     // 0 means 8
    BYTE parity = NOPARITY;
    BYTE stopBits = ONESTOPBIT;
};

class CSerialPort : public CObject {
public:
    // Ports that can be named; other numbers fail to open rather than open some other port.
    static constexpr DWORD kMaxPort = 255;
    // Total write time-out the port sets on opening.
    static constexpr DWORD kWriteTimeout = 200;

    explicit CSerialPort(const SerialPortSettings& settings);
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the port exclusively and applies rate, parity check, byte size, parity, stop bits and the
    // read and write time-outs. FALSE (the port closed, the last error set) on any failure;
    // ERROR_INVALID_PARAMETER for a port number outside 1..kMaxPort.
    virtual BOOL Open();
    virtual BOOL Close();
    // Reads and drops what waits in the input queue.
    virtual BOOL Purge();
    // SETDTR (5) raises DTR, CLRDTR (6) lowers it.
    virtual BOOL EscapeComm(DWORD function);
    // One read of up to n bytes; TRUE whenever the port is open (the caller judges by the count).
    virtual BOOL Read(BYTE* buffer, DWORD n, DWORD* count);
    // One write; TRUE when all n bytes went out.
    virtual BOOL Write(const BYTE* buffer, DWORD n, DWORD* count);
    // Reads a frame of n bytes that begins with 'start', realigning once on a start byte preceded
    // by a byte below 0x14 when the line is out of step. TRUE when a frame was read or realigned:
    // the caller checks *count (n for a whole frame).
    virtual BOOL ReadFrame(BYTE* buffer, DWORD n, DWORD* count, BYTE start);
    virtual BOOL SetReadTimeout(DWORD milliseconds);
    virtual BOOL GetReadTimeout(DWORD* milliseconds);

    // The open port's handle, null when closed.
    HANDLE IsOpen() const { return m_hComm; }
    const SerialPortSettings& Settings() const { return m_settings; }
    // "COMn" of the settings, or empty when the number is outside 1..kMaxPort.
    CString PortName() const;

private:
    // Reads into buffer[have..n) until full, allowing two further reads plus one for every read that
    // brought something; the bytes in the buffer at the end.
    DWORD ReadRest(BYTE* buffer, DWORD have, DWORD n);

    // Atomic so that a stuck reader can be ended by closing the port from another thread.
    std::atomic<HANDLE> m_hComm{nullptr};
    SerialPortSettings m_settings;
};
