/*
 * Simulates I/O ports whose access has to be allowed by the test and then acquired by the user
 * before In and Out have an effect. Reads come from a handler if there is one, else from the last
 * written value.
 */
#include "devices/SimPortIo.h"

namespace {
bool Inside(const std::vector<std::pair<WORD, WORD>>& ranges, unsigned first, unsigned count)
{
    // The request must fit in one range. With 3 ports from 0x378, a request for 2 from 0x37A ends
    // at 0x37C, past 0x37B, and fails.
    for (auto [start, n] : ranges)
        if (first >= start && first + count <= unsigned(start) + n)
            return true;
    return false;
}
} // namespace

void CSimPortIo::OnRead(WORD port, std::function<BYTE()> handler)
{
    std::lock_guard lock(m_lock);
    m_readers[port] = std::move(handler);
}

void CSimPortIo::OnWrite(WORD port, std::function<void(BYTE)> handler)
{
    std::lock_guard lock(m_lock);
    m_writers[port] = std::move(handler);
}

void CSimPortIo::Allow(WORD first, WORD count)
{
    std::lock_guard lock(m_lock);
    m_allowed.emplace_back(first, count);
}

std::vector<std::pair<WORD, BYTE>> CSimPortIo::Writes() const
{
    std::lock_guard lock(m_lock);
    return m_writes;
}

bool CSimPortIo::Acquire(WORD first, WORD count)
{
    std::lock_guard lock(m_lock);
    // An empty request would otherwise pass the range test.
    if (count == 0 || !Inside(m_allowed, first, count))
        return false;
    m_granted.emplace_back(first, count);
    return true;
}

bool CSimPortIo::Granted(WORD port) const
{
    return Inside(m_granted, port, 1);
}

BYTE CSimPortIo::In(WORD port)
{
    std::lock_guard lock(m_lock);
    if (!Granted(port))
        return 0xFF;
    if (auto it = m_readers.find(port); it != m_readers.end())
        return it->second();
    auto latched = m_latched.find(port);
    return latched == m_latched.end() ? 0xFF : latched->second;
}

void CSimPortIo::Out(WORD port, BYTE value)
{
    std::lock_guard lock(m_lock);
    if (!Granted(port))
        return;
    // Recorded before the handler runs, so writes the handler makes itself come later in the list.
    m_writes.emplace_back(port, value);
    m_latched[port] = value;
    if (auto it = m_writers.find(port); it != m_writers.end())
        it->second(value);
}
