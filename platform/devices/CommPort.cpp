// The port speaks to the tty through termios2 (TCGETS2/TCSETS2) so that any rate can be set, also
// those without a B constant (14400, 56000, 128000): those go as BOTHER with the rate itself.
// This file therefore uses the kernel's termios definitions and must not include <termios.h>.
#include "devices/CommPort.h"

#include "core/Clock.h"
#include "core/LastError.h"
#include "devices/LineSettings.h"

#include <linux/serial.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool GetTermios(int fd, termios2& t)
{
    return ioctl(fd, TCGETS2, &t) == 0;
}

bool SetTermios(int fd, const termios2& t)
{
    return ioctl(fd, TCSETS2, &t) == 0;
}

// Modem-line and break ioctls do not exist on pseudo-terminals; a port on one behaves as if the
// line had been switched.
bool LineIoctlUnsupported(int err)
{
    return err == ENOTTY || err == EINVAL;
}

using Deadline = std::chrono::nanoseconds;
constexpr Deadline kNoDeadline = Deadline::max();

int RemainingMs(Deadline deadline)
{
    if (deadline == kNoDeadline)
        return -1;
    auto left = deadline - Clock::Now();
    if (left <= Deadline::zero())
        return 0;
    // Round up so that a wait never ends before its deadline.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return int(std::min<long long>(ms, INT_MAX));
}

Deadline After(Deadline from, unsigned long long ms)
{
    // Time-outs are at most MAXDWORD * MAXDWORD ms; anything past a century is no deadline at all.
    constexpr unsigned long long kCentury = 100ull * 365 * 24 * 3600 * 1000;
    if (ms >= kCentury)
        return kNoDeadline;
    return from + std::chrono::milliseconds(ms);
}

// The line and its wake-up as a kernel object, signalled while either descriptor is ready. Nothing in
// this process tells the kernel when bytes arrive, so it is an object that changes outside and the
// kernel looks at it again and again while a transfer waits on it.
class LineReadiness : public KernelObject {
public:
    explicit LineReadiness(const pollfd (&fds)[2]) : m_fds{fds[0], fds[1]} {}
    DWORD TryAcquire(DWORD) override { return ::poll(m_fds, 2, 0) > 0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
    bool ChangesOutside() const override { return true; }

private:
    pollfd m_fds[2];
};

// poll() of the line and its wake-up with the time-out (-1: none) on the platform clock. Under a
// virtual clock the wait is the kernel's timed wait, which the test's time ends; a clock that
// advances itself moves on only after the device's grace (real milliseconds).
int PollOnPlatformClock(pollfd (&fds)[2], int timeoutMs, int graceMs)
{
    if (!Clock::IsVirtual() || timeoutMs == 0)
        return ::poll(fds, 2, timeoutMs);
    const int realMs = Clock::AdvancesItself() ? (timeoutMs < 0 ? graceMs : std::min(timeoutMs, graceMs)) : 0;
    if (int rc = ::poll(fds, 2, realMs); rc != 0)
        return rc;
    const std::shared_ptr<KernelObject> ready[] = {std::make_shared<LineReadiness>(fds)};
    Kernel::Wait(ready, false, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs), false);
    return ::poll(fds, 2, 0);
}

} // namespace

std::unique_ptr<CCommPort> CCommPort::Open(const std::string& path, bool read, bool write)
{
    if (!read && !write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int mode = read && write ? O_RDWR : read ? O_RDONLY : O_WRONLY;
    int fd = ::open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    auto fail = [fd](DWORD error) -> std::unique_ptr<CCommPort> {
        ::close(fd);
        SetLastError(error);
        return nullptr;
    };
    if (!isatty(fd))
        return fail(ERROR_FILE_NOT_FOUND);
    // TIOCEXCL keeps other programs out, except privileged ones; the lock keeps out every program
    // of this system, whoever runs it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(ERROR_ACCESS_DENIED);
    if (ioctl(fd, TIOCEXCL) != 0)
        return fail(ErrorFromErrno(errno));

    termios2 t{};
    if (!GetTermios(fd, t))
        return fail(ErrorFromErrno(errno));
    LineSettings::MakeRaw(t);
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | INPCK);
    t.c_cflag &= ~tcflag_t(CRTSCTS);
    if (!SetTermios(fd, t))
        return fail(ErrorFromErrno(errno));

    std::unique_ptr<CCommPort> port(new CCommPort(fd, path));
    if (port->m_rxWake < 0 || port->m_txWake < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    port->m_dcb.fDtrControl = DTR_CONTROL_ENABLE;
    port->m_dcb.fRtsControl = RTS_CONTROL_ENABLE;
    port->m_dcb.XonLim = 2048;
    port->m_dcb.XoffLim = 512;
    port->m_dcb.XonChar = 0x11;
    port->m_dcb.XoffChar = 0x13;
    SetLastError(ERROR_SUCCESS);
    return port;
}

CCommPort::CCommPort(int fd, std::string path)
    : m_fd(fd), m_path(std::move(path)), m_rxWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_txWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CCommPort::~CCommPort()
{
    for (int fd : {m_fd, m_rxWake, m_txWake})
        if (fd >= 0)
            ::close(fd);
}

void CCommPort::Wake(int wakeFd)
{
    uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
}

void CCommPort::Shutdown()
{
    m_closed = true;
    Wake(m_rxWake);
    Wake(m_txWake);
}

int CCommPort::WaitReady(short events, Deadline deadline, int wakeFd, const std::atomic<unsigned>& generation,
                         unsigned startGeneration)
{
    for (;;) {
        if (m_closed || generation != startGeneration)
            return kAborted;
        pollfd fds[2] = {{m_fd, events, 0}, {wakeFd, POLLIN, 0}};
        int rc = PollOnPlatformClock(fds, RemainingMs(deadline), ExchangeGraceLeft());
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return kFailed;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            (void)!::read(wakeFd, &count, sizeof count);
            if (m_closed) {
                Wake(wakeFd); // keep it signalled for any other waiter of the closing port
                return kAborted;
            }
            continue; // the generation check above tells whether this wait was aborted
        }
        if (fds[0].revents & (events | POLLHUP | POLLERR))
            return 1;
        if (rc == 0 || RemainingMs(deadline) == 0)
            return 0;
    }
}

int CCommPort::ExchangeGraceLeft() const
{
    using namespace std::chrono;
    const auto since = steady_clock::now() - steady_clock::time_point(steady_clock::duration(m_lastWrite.load()));
    return int(std::clamp<long long>(kExchangeGraceMs - duration_cast<milliseconds>(since).count(), 0,
                                     kExchangeGraceMs));
}

bool CCommPort::BeginTransfer(DWORD* done, COMMTIMEOUTS& timeouts)
{
    if (done)
        *done = 0;
    if (m_closed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::lock_guard lock(m_lock);
    timeouts = m_timeouts;
    return true;
}

BOOL CCommPort::EndTransfer(DWORD* done, DWORD count, int waitResult)
{
    if (done)
        *done = count;
    if (waitResult >= 0)
        return TRUE;
    int err = errno;
    SetLastError(waitResult == kAborted ? ERROR_OPERATION_ABORTED
                 : err == EIO           ? ERROR_DEVICE_NOT_CONNECTED
                                        : ErrorFromErrno(err));
    return FALSE;
}

BOOL CCommPort::Read(void* buffer, DWORD toRead, DWORD* done)
{
    COMMTIMEOUTS to;
    if (!BeginTransfer(done, to))
        return FALSE;
    if (toRead == 0)
        return TRUE;

    const Deadline start = Clock::Now();
    const unsigned generation = m_rxAbort;
    // MAXDWORD interval with zero totals: return at once with whatever is there.
    const bool immediate =
        to.ReadIntervalTimeout == MAXDWORD && to.ReadTotalTimeoutMultiplier == 0 && to.ReadTotalTimeoutConstant == 0;
    // MAXDWORD interval and multiplier with a constant: wait up to the constant for the first byte,
    // then return with what is there.
    const bool anyByte = to.ReadIntervalTimeout == MAXDWORD && to.ReadTotalTimeoutMultiplier == MAXDWORD &&
                         to.ReadTotalTimeoutConstant > 0 && to.ReadTotalTimeoutConstant < MAXDWORD;
    Deadline total = kNoDeadline;
    if (anyByte)
        total = After(start, to.ReadTotalTimeoutConstant);
    else if (to.ReadTotalTimeoutMultiplier != 0 || to.ReadTotalTimeoutConstant != 0)
        total = After(start, (unsigned long long)to.ReadTotalTimeoutMultiplier * toRead + to.ReadTotalTimeoutConstant);
    // The interval time-out runs between bytes, from the first byte on.
    const bool useInterval = !immediate && !anyByte && to.ReadIntervalTimeout != 0 && to.ReadIntervalTimeout != MAXDWORD;

    auto* out = static_cast<BYTE*>(buffer);
    DWORD got = 0;
    Deadline lastByte{};
    while (got < toRead) {
        ssize_t n = ::read(m_fd, out + got, toRead - got);
        if (n > 0) {
            got += DWORD(n);
            lastByte = Clock::Now();
            if (anyByte)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN) {
            // The other end is gone (a pseudo-terminal's master closed, an adapter unplugged): read
            // gives EIO or end of file, and the line stays ready, so waiting again would only spin.
            // What arrived before is still delivered.
            if (n == 0)
                errno = EIO;
            return EndTransfer(done, got, got > 0 ? 0 : kFailed);
        }
        if (immediate)
            break;
        Deadline deadline = total;
        if (useInterval && got > 0)
            deadline = std::min(deadline, After(lastByte, to.ReadIntervalTimeout));
        int ready = WaitReady(POLLIN, deadline, m_rxWake, m_rxAbort, generation);
        if (ready <= 0)
            return EndTransfer(done, got, ready);
    }
    return EndTransfer(done, got, 0);
}

BOOL CCommPort::Write(const void* buffer, DWORD toWrite, DWORD* done)
{
    COMMTIMEOUTS to;
    if (!BeginTransfer(done, to))
        return FALSE;
    const unsigned generation = m_txAbort;
    Deadline deadline = kNoDeadline;
    if (to.WriteTotalTimeoutMultiplier != 0 || to.WriteTotalTimeoutConstant != 0)
        deadline = After(Clock::Now(),
                         (unsigned long long)to.WriteTotalTimeoutMultiplier * toWrite + to.WriteTotalTimeoutConstant);

    const auto* in = static_cast<const BYTE*>(buffer);
    DWORD sent = 0;
    while (sent < toWrite) {
        ssize_t n = ::write(m_fd, in + sent, toWrite - sent);
        if (n > 0) {
            sent += DWORD(n);
            m_lastWrite = std::chrono::steady_clock::now().time_since_epoch().count();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return EndTransfer(done, sent, kFailed);
        // At the write time-out (0) the write succeeds with the bytes that went out.
        int ready = WaitReady(POLLOUT, deadline, m_txWake, m_txAbort, generation);
        if (ready <= 0)
            return EndTransfer(done, sent, ready);
    }
    return EndTransfer(done, sent, 0);
}

BOOL CCommPort::GetState(DCB& dcb)
{
    termios2 t{};
    if (!GetTermios(m_fd, t)) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    {
        std::lock_guard lock(m_lock);
        dcb = m_dcb;
    }
    dcb.DCBlength = sizeof(DCB);
    LineSettings::Read(t, dcb);
    return TRUE;
}

BOOL CCommPort::SetState(const DCB& dcb)
{
    if (DWORD error = LineSettings::Check(dcb)) {
        SetLastError(error);
        return FALSE;
    }
    termios2 t{};
    if (!GetTermios(m_fd, t)) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    LineSettings::MakeRaw(t);
    LineSettings::Apply(dcb, t);
    if (!SetTermios(m_fd, t)) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    if (dcb.fDtrControl != DTR_CONTROL_HANDSHAKE && !SetModemLine(TIOCM_DTR, dcb.fDtrControl == DTR_CONTROL_ENABLE))
        return FALSE;
    if (dcb.fRtsControl != RTS_CONTROL_HANDSHAKE && !SetModemLine(TIOCM_RTS, dcb.fRtsControl == RTS_CONTROL_ENABLE))
        return FALSE;
    std::lock_guard lock(m_lock);
    m_dcb = dcb;
    return TRUE;
}

BOOL CCommPort::GetTimeouts(COMMTIMEOUTS& timeouts)
{
    std::lock_guard lock(m_lock);
    timeouts = m_timeouts;
    return TRUE;
}

BOOL CCommPort::SetTimeouts(const COMMTIMEOUTS& timeouts)
{
    // The special case of a MAXDWORD interval and multiplier does not allow a MAXDWORD constant.
    if (timeouts.ReadIntervalTimeout == MAXDWORD && timeouts.ReadTotalTimeoutMultiplier == MAXDWORD &&
        timeouts.ReadTotalTimeoutConstant == MAXDWORD) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(m_lock);
    m_timeouts = timeouts;
    return TRUE;
}

BOOL CCommPort::GetProperties(COMMPROP& prop)
{
    prop = COMMPROP{};
    prop.wPacketLength = sizeof(COMMPROP);
    prop.wPacketVersion = 2;
    prop.dwServiceMask = SP_SERIALCOMM;
    prop.dwMaxBaud = BAUD_USER;
    prop.dwProvSubType = PST_RS232;
    prop.dwProvCapabilities =
        PCF_DTRDSR | PCF_RTSCTS | PCF_PARITY_CHECK | PCF_XONXOFF | PCF_SETXCHAR | PCF_TOTALTIMEOUTS | PCF_INTTIMEOUTS;
    prop.dwSettableParams = SP_PARITY | SP_BAUD | SP_DATABITS | SP_STOPBITS | SP_HANDSHAKING | SP_PARITY_CHECK;
    prop.dwSettableBaud = BAUD_075 | BAUD_110 | BAUD_134_5 | BAUD_150 | BAUD_300 | BAUD_600 | BAUD_1200 | BAUD_1800 |
                          BAUD_2400 | BAUD_4800 | BAUD_7200 | BAUD_9600 | BAUD_14400 | BAUD_19200 | BAUD_38400 |
                          BAUD_56K | BAUD_128K | BAUD_115200 | BAUD_57600 | BAUD_USER;
    prop.wSettableData = DATABITS_5 | DATABITS_6 | DATABITS_7 | DATABITS_8;
    prop.wSettableStopParity = STOPBITS_10 | STOPBITS_15 | STOPBITS_20 | PARITY_NONE | PARITY_ODD | PARITY_EVEN |
                               PARITY_MARK | PARITY_SPACE;
    std::lock_guard lock(m_lock);
    prop.dwCurrentTxQueue = m_outQueue;
    prop.dwCurrentRxQueue = m_inQueue;
    return TRUE;
}

BOOL CCommPort::Setup(DWORD inQueue, DWORD outQueue)
{
    // The kernel sizes its own queues; the sizes are kept to be reported back.
    std::lock_guard lock(m_lock);
    m_inQueue = inQueue;
    m_outQueue = outQueue;
    return TRUE;
}

BOOL CCommPort::Purge(DWORD flags)
{
    if (flags & ~DWORD(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & PURGE_RXABORT) {
        ++m_rxAbort;
        Wake(m_rxWake);
    }
    if (flags & PURGE_TXABORT) {
        ++m_txAbort;
        Wake(m_txWake);
    }
    int queue = -1;
    if ((flags & PURGE_RXCLEAR) && (flags & PURGE_TXCLEAR))
        queue = TCIOFLUSH;
    else if (flags & PURGE_RXCLEAR)
        queue = TCIFLUSH;
    else if (flags & PURGE_TXCLEAR)
        queue = TCOFLUSH;
    if (queue >= 0 && ioctl(m_fd, TCFLSH, queue) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CCommPort::ClearError(DWORD* errors, COMSTAT* stat)
{
    if (errors) {
        *errors = 0;
        // Line error counters exist on real UARTs only; a pseudo-terminal has no line errors.
        serial_icounter_struct counts{};
        if (ioctl(m_fd, TIOCGICOUNT, &counts) == 0) {
            std::lock_guard lock(m_lock);
            if (counts.frame != m_seenErrors.frame)
                *errors |= CE_FRAME;
            if (counts.overrun != m_seenErrors.overrun)
                *errors |= CE_OVERRUN;
            if (counts.parity != m_seenErrors.parity)
                *errors |= CE_RXPARITY;
            if (counts.brk != m_seenErrors.brk)
                *errors |= CE_BREAK;
            if (counts.buf_overrun != m_seenErrors.bufOverrun)
                *errors |= CE_RXOVER;
            m_seenErrors = {counts.frame, counts.overrun, counts.parity, counts.brk, counts.buf_overrun};
        }
    }
    if (stat) {
        *stat = COMSTAT{};
        int in = 0, out = 0;
        if (ioctl(m_fd, FIONREAD, &in) != 0 || ioctl(m_fd, TIOCOUTQ, &out) != 0) {
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        stat->cbInQue = DWORD(std::max(in, 0));
        stat->cbOutQue = DWORD(std::max(out, 0));
    }
    return TRUE;
}

BOOL CCommPort::SetModemLine(int line, bool on)
{
    if (ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0 || LineIoctlUnsupported(errno))
        return TRUE;
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}

BOOL CCommPort::Escape(DWORD function)
{
    int rc = 0;
    switch (function) {
    case SETDTR: return SetModemLine(TIOCM_DTR, true);
    case CLRDTR: return SetModemLine(TIOCM_DTR, false);
    case SETRTS: return SetModemLine(TIOCM_RTS, true);
    case CLRRTS: return SetModemLine(TIOCM_RTS, false);
    case SETBREAK: rc = ioctl(m_fd, TIOCSBRK); break;
    case CLRBREAK: rc = ioctl(m_fd, TIOCCBRK); break;
    case SETXOFF: rc = ioctl(m_fd, TCXONC, TCOOFF); break;
    case SETXON: rc = ioctl(m_fd, TCXONC, TCOON); break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (rc == 0 || LineIoctlUnsupported(errno))
        return TRUE;
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}
