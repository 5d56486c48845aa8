#include "SimHost.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

CSimHost::CSimHost(std::unique_ptr<ISimDevice> device, SimTime time)
    : m_device(std::move(device)), m_time(time), m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_start(std::chrono::steady_clock::now())
{
    if (m_wake < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

CSimHost::~CSimHost()
{
    Stop();
    ::close(m_wake);
}

void CSimHost::Start()
{
    if (m_running.exchange(true))
        return;
    // Before the thread runs, so that what the device schedules at its start counts from time 0.
    m_device->OnStart(*this);
    m_thread = std::thread([this] { Run(); });
}

void CSimHost::Stop()
{
    if (!m_running.exchange(false))
        return;
    Wake();
    m_thread.join();
}

void CSimHost::Wake()
{
    std::uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

std::int64_t CSimHost::NowMs() const
{
    if (m_time == SimTime::Virtual) {
        std::lock_guard lock(m_lock);
        return m_virtualNow;
    }
    return RealMs();
}

std::int64_t CSimHost::RealMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count() +
           m_realAhead.load();
}

void CSimHost::Schedule(int delayMs, std::function<void()> action)
{
    std::int64_t due = NowMs() + std::max(delayMs, 0);
    {
        std::lock_guard lock(m_lock);
        m_timers.emplace(due, std::move(action));
    }
    Wake();
}

void CSimHost::Reply(std::vector<std::uint8_t> bytes, int delayMs)
{
    Schedule(delayMs, [this, bytes = std::move(bytes)]() mutable { SendReply(std::move(bytes)); });
}

void CSimHost::InjectFault(SimFault fault)
{
    std::lock_guard lock(m_lock);
    m_faults.push_back(std::move(fault));
}

void CSimHost::SendRaw(std::vector<std::uint8_t> bytes)
{
    Schedule(0, [this, bytes = std::move(bytes)] { WriteMaster(bytes); });
}

void CSimHost::Advance(std::int64_t ms)
{
    std::unique_lock lock(m_lock);
    if (m_time == SimTime::Real)
        m_realAhead += std::max<std::int64_t>(ms, 0);
    m_virtualTarget += ms;
    std::uint64_t ticket = ++m_advanceRequested;
    lock.unlock();
    Wake();
    lock.lock();
    m_advanced.wait(lock, [&] { return m_advanceDone >= ticket || !m_running; });
}

void CSimHost::Sync()
{
    // A pass of the loop takes its ticket before it reads the line: the pass that takes the first
    // ticket may read the bytes after it reported, the pass that takes the second has read them.
    for (int round = 0; round < 2; ++round)
        Advance(0);
}

void CSimHost::SendReply(std::vector<std::uint8_t> bytes)
{
    SimFault fault;
    bool faulty = false;
    {
        std::lock_guard lock(m_lock);
        if (!m_faults.empty()) {
            fault = m_faults.front();
            faulty = true;
            if (m_faults.front().replies > 0 && --m_faults.front().replies == 0)
                m_faults.pop_front();
        }
    }
    if (!faulty) {
        WriteMaster(bytes);
        return;
    }
    switch (fault.kind) {
    case SimFault::Kind::Silence:
        return;
    case SimFault::Kind::Corrupt:
        if (!bytes.empty())
            bytes[std::min(fault.at, bytes.size() - 1)] ^= fault.mask;
        WriteMaster(bytes);
        return;
    case SimFault::Kind::Split: {
        // The rest is timed from now, before anyone can see the first part go out.
        size_t at = std::min(fault.at, bytes.size());
        std::vector<std::uint8_t> rest(bytes.begin() + at, bytes.end());
        Schedule(fault.gapMs, [this, rest = std::move(rest)] { WriteMaster(rest); });
        WriteMaster({bytes.begin(), bytes.begin() + at});
        return;
    }
    case SimFault::Kind::Stray:
        WriteMaster(fault.stray);
        WriteMaster(bytes);
        return;
    }
}

void CSimHost::WriteMaster(const std::vector<std::uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::write(m_pty.Master(), bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A program that does not read for a second has lost the rest, as on a real line.
        pollfd p{m_pty.Master(), POLLOUT, 0};
        if (n < 0 && errno == EAGAIN && ::poll(&p, 1, 1000) > 0)
            continue;
        break;
    }
    m_log.Add(false, NowMs(), bytes.data(), sent);
}

void CSimHost::RunDue()
{
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(m_lock);
            // In virtual time the clock steps from one due time to the next, so that what an action
            // schedules counts from its own time, not from the end of the advance.
            auto now = m_time == SimTime::Virtual ? m_virtualTarget : RealMs();
            if (m_timers.empty() || m_timers.begin()->first > now) {
                m_virtualNow = m_virtualTarget;
                return;
            }
            m_virtualNow = std::max(m_virtualNow, m_timers.begin()->first);
            action = std::move(m_timers.begin()->second);
            m_timers.erase(m_timers.begin());
        }
        action();
    }
}

void CSimHost::Run()
{
    std::uint8_t buffer[4096];
    while (m_running) {
        std::uint64_t ticket;
        {
            std::lock_guard lock(m_lock);
            ticket = m_advanceRequested;
        }
        RunDue();
        int timeout = -1;
        {
            std::lock_guard lock(m_lock);
            m_advanceDone = ticket;
            if (m_time == SimTime::Real && !m_timers.empty())
                timeout = int(std::clamp<std::int64_t>(m_timers.begin()->first - RealMs(), 0, 60000));
        }
        m_advanced.notify_all();

        pollfd fds[2] = {{m_pty.Master(), POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            (void)!::read(m_wake, &count, sizeof count);
        }
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(m_pty.Master(), buffer, sizeof buffer);
            if (n > 0) {
                // Logged once the device has taken the bytes, so that whoever waits for them in the
                // log also finds the device's answer scheduled.
                std::int64_t at = NowMs();
                m_device->OnReceived(buffer, size_t(n), *this);
                m_log.Add(true, at, buffer, size_t(n));
            }
        }
    }
    {
        std::lock_guard lock(m_lock);
        m_advanceDone = m_advanceRequested;
    }
    m_advanced.notify_all();
}
