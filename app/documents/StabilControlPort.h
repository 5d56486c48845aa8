// CStabilControlPort: the control port of the O2/air stabilisation device, four switched lines on a
// serial line at 57600 Bd: 8 and 9 the two air paths, 10 the oxygen valve, 11 the heater. Each
// switch is a five-byte command with a checksum that the device acknowledges by echoing "8" (the
// relay-box protocol on a port of its own).
//
// Threads: the stabilisation thread (doses), the acquisition thread (the per-packet steps) and the
// interface thread (start, stop) switch lines; one lock keeps each command with its answer whole.
#pragma once

#include "core/Types.h"

#include <memory>
#include <mutex>

class CComCtrlPort;

class CStabilControlPort {
public:
    static constexpr DWORD kBaud = 57600;
    static constexpr int kReadTimeoutMs = 40;
    static constexpr DWORD kSettleMs = 100;
    enum Line { LINE_AIR = 8, LINE_AIR_DIVERTED = 9, LINE_OXYGEN = 10, LINE_HEATER = 11 };
    // Failed commands in a row after which the device counts as lost.
    static constexpr int kFailureLimit = 3;

    CStabilControlPort();
    ~CStabilControlPort();
    CStabilControlPort(const CStabilControlPort&) = delete;
    CStabilControlPort& operator=(const CStabilControlPort&) = delete;

    // Opens COM 'port' and switches line 8 off; FALSE (the port closed again) when either fails.
    BOOL Open(int port);
    void Close();
    BOOL IsOpen() const;
    // Drains what the device sent unasked, waits for it to settle, then switches; TRUE when the
    // device acknowledged. FALSE without a port.
    BOOL SetValve(int line, bool on);
    // Commands that failed since the last acknowledged one.
    int GetFailuresInRow() const { return m_nFailures; }

private:
    void Drain();

    mutable std::mutex m_lock;
    std::unique_ptr<CComCtrlPort> m_pPort;
    int m_nFailures = 0;
};
