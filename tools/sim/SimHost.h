// Runs a simulated device on its own thread behind a real pseudo-terminal: the program opens
// SlavePath() as its serial port. Time is either real (replies go after real delays) or virtual
// (the test moves time on with Advance, and delayed replies go out when their time has come). Real
// time too can be moved on: what the device would do in that time it does at once, while its
// replies to the program still come after their real delays.
#pragma once

#include "ByteLog.h"
#include "PseudoTerminal.h"
#include "SimDevice.h"
#include "SimFault.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

enum class SimTime { Real, Virtual };

class CSimHost : private ISimLink {
public:
    explicit CSimHost(std::unique_ptr<ISimDevice> device, SimTime time = SimTime::Real);
    ~CSimHost() override;

    const std::string& SlavePath() const { return m_pty.SlavePath(); }
    // The master side: its termios are the line settings the program chose for the port.
    int MasterFd() const { return m_pty.Master(); }
    CByteLog& Log() { return m_log; }
    ISimDevice& Device() { return *m_device; }

    void Start();
    void Stop();

    // Faults act on the following replies in the order given.
    void InjectFault(SimFault fault);
    // Sends bytes at once, outside any reply (stray bytes on an idle line).
    void SendRaw(std::vector<std::uint8_t> bytes);
    // Moves the device's time on by 'ms' and returns when everything due by then has been sent.
    void Advance(std::int64_t ms);
    // Returns once the device has taken (and the log holds) every byte the program wrote before the
    // call, so that a test that stepped the program in virtual time reads the log without a race.
    void Sync();

    std::int64_t NowMs() const override;

private:
    void Reply(std::vector<std::uint8_t> bytes, int delayMs) override;
    void Schedule(int delayMs, std::function<void()> action) override;

    std::int64_t RealMs() const;
    void Run();
    void RunDue();
    void SendReply(std::vector<std::uint8_t> bytes);
    void WriteMaster(const std::vector<std::uint8_t>& bytes);
    void Wake();

    CPseudoTerminal m_pty;
    std::unique_ptr<ISimDevice> m_device;
    SimTime m_time;
    CByteLog m_log;
    int m_wake;
    std::chrono::steady_clock::time_point m_start;
    std::atomic<std::int64_t> m_realAhead{0}; // real time: how far Advance has moved the device on
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_lock; // guards the fields below
    std::condition_variable m_advanced;
    std::int64_t m_virtualNow = 0;    // virtual time of what runs now
    std::int64_t m_virtualTarget = 0; // virtual time the test has advanced to
    std::uint64_t m_advanceRequested = 0;
    std::uint64_t m_advanceDone = 0;
    std::multimap<std::int64_t, std::function<void()>> m_timers;
    std::deque<SimFault> m_faults;
};
