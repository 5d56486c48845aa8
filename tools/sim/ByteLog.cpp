/*
 * Keeps a record of transfers in both directions, shared between threads under one mutex. Add
 * appends an entry, drops the oldest ones past the byte limit and wakes waiting threads. The waits
 * compare against running totals, which trimming leaves alone, so a dropped entry still counts
 * towards them.
 */
#include "ByteLog.h"

void CByteLog::Add(bool fromProgram, std::int64_t ms, const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    std::function<void(const Entry&)> observer;
    Entry entry{fromProgram, ms, std::vector<std::uint8_t>(data, data + size)};
    {
        std::lock_guard lock(m_lock);
        (fromProgram ? m_receivedTotal : m_sentTotal) += size;
        m_keptBytes += size;
        m_entries.push_back(entry);
        // With a limit of 10, entries of 4, 4 and 5 bytes reach 13, so the first goes and 9
        // remain. A single entry above the limit is dropped as well, though the observer still
        // gets it.
        while (m_keptBytes > m_limit && !m_entries.empty()) {
            m_keptBytes -= m_entries.front().bytes.size();
            m_entries.pop_front();
        }
        // Copied out so that the call below runs unlocked: the mutex is not recursive, and an
        // observer reading the log would otherwise deadlock.
        observer = m_observer;
    }
    m_changed.notify_all();
    if (observer)
        observer(entry);
}

void CByteLog::SetLimit(size_t maxBytes)
{
    std::lock_guard lock(m_lock);
    // Entries already held are trimmed only at the next Add that carries data.
    m_limit = maxBytes;
}

void CByteLog::SetObserver(std::function<void(const Entry&)> observer)
{
    std::lock_guard lock(m_lock);
    m_observer = std::move(observer);
}

std::vector<CByteLog::Entry> CByteLog::Entries() const
{
    std::lock_guard lock(m_lock);
    return {m_entries.begin(), m_entries.end()};
}

std::vector<std::uint8_t> CByteLog::Joined(bool fromProgram) const
{
    std::lock_guard lock(m_lock);
    std::vector<std::uint8_t> out;
    for (const auto& e : m_entries)
        if (e.fromProgram == fromProgram)
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

std::vector<std::uint8_t> CByteLog::Received() const
{
    return Joined(true);
}

std::vector<std::uint8_t> CByteLog::Sent() const
{
    return Joined(false);
}

size_t CByteLog::ReceivedTotal() const
{
    std::lock_guard lock(m_lock);
    return m_receivedTotal;
}

size_t CByteLog::SentTotal() const
{
    std::lock_guard lock(m_lock);
    return m_sentTotal;
}

bool CByteLog::WaitReceived(size_t count, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, bound, [&] { return m_receivedTotal >= count; });
}

bool CByteLog::WaitSent(size_t count, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, bound, [&] { return m_sentTotal >= count; });
}
