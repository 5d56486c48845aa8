// A serial port on a host tty with the comm API's behaviour: the line settings of a DCB, reads and
// writes bounded by COMMTIMEOUTS, purging, queue counts and the modem control lines.
//
// Time-outs run on the platform clock (core/Clock.h). Under a virtual clock a blocked transfer is a
// timed wait like any other: the test's Advance ends it, while the bytes of the device still come in
// real time. A clock that advances itself gives the device the real time of one exchange
// (kExchangeGraceMs from the last write) to answer, then moves the time on to the deadline.
//
// Every operation returns TRUE or FALSE and leaves the reason of a failure in the thread's last error.
// Reads and writes may run on two threads at once; Shutdown (when its last handle is closed) ends both.
//
// A port is a kernel object, so that CreateFile gives an ordinary HANDLE for it. Port I/O is
// synchronous, so no transfer is ever pending on the handle and a wait on it ends at once, as a
// wait on a file handle without pending I/O does.
#pragma once

#include "core/Kernel.h"
#include "devices/CommTypes.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class CCommPort : public KernelObject {
public:
    // Opens the tty at 'path' for exclusive use (no controlling terminal, TIOCEXCL and an exclusive
    // lock that also holds against privileged openers), raw, without flow control.
    // Returns nullptr with the last error set on failure; anything but a tty is refused.
    static std::unique_ptr<CCommPort> Open(const std::string& path, bool read, bool write);
    ~CCommPort() override;
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;

    BOOL Read(void* buffer, DWORD toRead, DWORD* done);
    BOOL Write(const void* buffer, DWORD toWrite, DWORD* done);

    BOOL GetState(DCB& dcb);
    BOOL SetState(const DCB& dcb);
    BOOL GetTimeouts(COMMTIMEOUTS& timeouts);
    BOOL SetTimeouts(const COMMTIMEOUTS& timeouts);
    BOOL GetProperties(COMMPROP& prop);
    BOOL Setup(DWORD inQueue, DWORD outQueue);
    BOOL Purge(DWORD flags);
    BOOL ClearError(DWORD* errors, COMSTAT* stat);
    BOOL Escape(DWORD function);

    // Ends every read and write in progress and fails those that follow (the handle is being closed).
    void Shutdown();

    DWORD TryAcquire(DWORD) override { return WAIT_OBJECT_0; }
    void LastHandleClosed() override { Shutdown(); }

    const std::string& Path() const { return m_path; }

    // Under a virtual clock that advances itself, how long after the last write a blocked transfer
    // waits in real time for the device's answer before its time-out is taken as passed.
    static constexpr int kExchangeGraceMs = 150;

private:
    // Deadlines are times on the platform clock; Deadline::max() waits without one.
    using Deadline = std::chrono::nanoseconds;

    static constexpr int kAborted = -1; // a wait ended by a purge or the closing of the handle
    static constexpr int kFailed = -2;  // a host error, in errno

    CCommPort(int fd, std::string path);
    // Clears the count and takes the time-outs; false (last error set) when the port is closing.
    bool BeginTransfer(DWORD* done, COMMTIMEOUTS& timeouts);
    // Reports 'count' bytes done; a negative wait result fails with its error.
    BOOL EndTransfer(DWORD* done, DWORD count, int waitResult);
    // Waits until 'fd' has 'events' or the deadline passes. Returns 1 when ready, 0 at the deadline,
    // kAborted or kFailed.
    int WaitReady(short events, Deadline deadline, int wakeFd, const std::atomic<unsigned>& generation,
                  unsigned startGeneration);
    // What is left, in real milliseconds, of the device's time to answer the last write.
    int ExchangeGraceLeft() const;
    BOOL SetModemLine(int line, bool on);
    void Wake(int wakeFd);

    int m_fd;
    std::string m_path;
    int m_rxWake;
    int m_txWake;
    std::atomic<bool> m_closed{false};
    std::atomic<unsigned> m_rxAbort{0};
    std::atomic<unsigned> m_txAbort{0};
    std::atomic<std::chrono::steady_clock::rep> m_lastWrite{0}; // real time of the last write's end

    std::mutex m_lock; // guards the fields below
    COMMTIMEOUTS m_timeouts{};
    DCB m_dcb; // what termios cannot hold: DTR/RTS control, abort-on-error, limits, special characters
    DWORD m_inQueue = 4096;
    DWORD m_outQueue = 4096;
    struct LineErrors {
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    } m_seenErrors;
};
