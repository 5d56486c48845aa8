// The common shape of the byte transports to the maker's devices: set up from a settings object,
// opened and closed, read and written, with the outcome of the last operation kept as a small code.
#pragma once

#include "core/Object.h"
#include "devices/CommApi.h"

class CBaseInterface : public CObject {
public:
    CBaseInterface() = default;
    ~CBaseInterface() override = default;
    CBaseInterface(const CBaseInterface&) = delete;
    CBaseInterface& operator=(const CBaseInterface&) = delete;

    UINT GetLastError() const { return m_nLastError; }

    // A positive time-out selects overlapped opening (the transport then reads what is there).
    virtual void Init(CObject* settings, int timeout);
    virtual BOOL Open() = 0;
    virtual BOOL IsOpen() = 0;
    virtual BOOL Close() = 0;
    // On the read and write handles, without an OVERLAPPED record; the comm API's result.
    virtual BOOL Read(DWORD len, BYTE* buf, DWORD* done);
    virtual BOOL Write(DWORD len, BYTE* buf, DWORD* done);

    // The 8-bit additive checksum of the device protocols: the sum modulo 256.
    static BYTE Sum8(const BYTE* data, DWORD n);

protected:
    // TRUE when the sum of data[0..n-1] is 'sum'; last error 10 or 0.
    int RequestCRC(BYTE* data, BYTE sum, DWORD n);

    int m_nTimeout = 0;
    DWORD m_dwOpenFlags = 0;
    UINT m_nLastError = 0;
    HANDLE m_hRead = INVALID_HANDLE_VALUE;
    HANDLE m_hWrite = INVALID_HANDLE_VALUE;
};
