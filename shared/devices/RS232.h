// A serial port speaking the devices' one-byte-command protocol: a command byte out, a reply of a
// fixed length back whose last byte may echo the command and whose last-but-one byte may carry
// the 8-bit additive checksum. The port runs at 8 data bits, no parity, one stop bit, without
// flow control; every operation leaves a small error code (below) that ReportError shows.
#pragma once

#include "devices/BaseInterface.h"
#include "core/String.h"
#include "devices/RSPortData.h"

#include <memory>

class CRS232 : public CBaseInterface {
public:
    enum Error : BYTE {
        ErrNone = 0,
        ErrOperation = 1,    // time-outs or comm state could not be set
        ErrUnsupported = 2,  // baud rate or another property not supported
        ErrOpen = 3,
        ErrClose = 4,
        ErrRead = 5,
        ErrWrite = 6,
        ErrReadTimeout = 7,  // fewer bytes read than asked
        ErrWriteTimeout = 8, // never set: writes are not timed here
        ErrAcknowledge = 9,
        ErrCheckSum = 10,
    };

    CRS232() = default;
    ~CRS232() override;

    void Init(CObject* settings, int timeout) override;
    BOOL Open() override;
    int Open(int port, DWORD baud);
    BOOL IsOpen() override { return m_hPort != INVALID_HANDLE_VALUE; }
    BOOL Close() override;

    int SetTimeouts(DWORD readInterval, DWORD readMultiplier, DWORD readConstant, DWORD writeMultiplier,
                    DWORD writeConstant);
    void SetTimeoutDefaults(DWORD readInterval, DWORD readMultiplier, DWORD readConstant, DWORD writeMultiplier,
                            DWORD writeConstant);
    int SetDefaultTimeouts();

    int SendRequest(BYTE cmd) { return SendRequestWriteFile(cmd); }
    int SendRequestWriteFile(BYTE cmd);
    int SendPacket(DWORD len, BYTE* buf, int bAck, int bSum);
    int ReadPacket(DWORD len, BYTE* buf, int bAck, int bSum);
    int RequestAcknowledged(BYTE got, BYTE expected);
    int RequestCRC(BYTE* data, BYTE sum, DWORD n);

    // TRUE only when all 'len' bytes arrived within the time-outs.
    BOOL Read(DWORD len, BYTE* buf, DWORD* done) override;
    BOOL Shake(DWORD func);

    BYTE GetErrorCode() const { return m_nError; }
    DWORD GetBaudRate() const { return m_dwBaudRate; }
    // The message of the current error code in the interface language.
    CString GetErrorText() const;
    void ReportError() const;

    static DWORD BaudRateToBaudBit(DWORD rate);
    static DWORD BaudBitToBaudRate(DWORD bit);

protected:
    // Puts the open port at the wanted rate, 8N1, no flow control: 0 done, 1 a comm call failed,
    // 2 a property cannot be set.
    int Init();

private:
    HANDLE m_hPort = INVALID_HANDLE_VALUE;
    DWORD m_dwBaudRate = 9600;
    BYTE m_nLastCmd = 0;
    BYTE m_nError = ErrNone;
    DWORD m_dwReadInterval = 0;
    DWORD m_dwReadMultiplier = 0;
    DWORD m_dwReadConstant = 10;
    DWORD m_dwWriteMultiplier = 0;
    DWORD m_dwWriteConstant = 2;
    std::unique_ptr<CRSPortData> m_pSettings;
};
