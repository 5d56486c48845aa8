// Everything a simulator received from the program and sent to it, in order, with the simulator's
// time of each transfer. Tests wait on it for what they expect, with a generous bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class CByteLog {
public:
    struct Entry {
        bool fromProgram; // received from the program (else sent to it)
        std::int64_t ms;  // simulator time
        std::vector<std::uint8_t> bytes;
    };

    void Add(bool fromProgram, std::int64_t ms, const std::uint8_t* data, size_t size);

    // Keeps at most 'maxBytes' of entries (oldest go first); the totals keep counting.
    void SetLimit(size_t maxBytes);
    // Called (on the simulator's thread) with every entry as it is added.
    void SetObserver(std::function<void(const Entry&)> observer);

    std::vector<Entry> Entries() const;
    std::vector<std::uint8_t> Received() const;
    std::vector<std::uint8_t> Sent() const;
    size_t ReceivedTotal() const;
    size_t SentTotal() const;

    // True once at least 'count' bytes were received (sent) in all, false when 'bound' passes first.
    bool WaitReceived(size_t count, std::chrono::milliseconds bound) const;
    bool WaitSent(size_t count, std::chrono::milliseconds bound) const;

private:
    std::vector<std::uint8_t> Joined(bool fromProgram) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::deque<Entry> m_entries;
    size_t m_keptBytes = 0;
    size_t m_limit = SIZE_MAX;
    size_t m_receivedTotal = 0;
    size_t m_sentTotal = 0;
    std::function<void(const Entry&)> m_observer;
};
