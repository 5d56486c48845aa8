// Simulated I/O ports for tests: each port reads what a handler the test gives returns (or the last
// value written to it, or 0xFF), and every write is recorded in order.
#pragma once

#include "devices/PortIo.h"

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class CSimPortIo : public IPortIo {
public:
    void OnRead(WORD port, std::function<BYTE()> handler);
    void OnWrite(WORD port, std::function<void(BYTE)> handler);
    // Ports the simulation grants; Acquire of any other range is refused, like an unprivileged host.
    void Allow(WORD first, WORD count);
    std::vector<std::pair<WORD, BYTE>> Writes() const;

    bool Acquire(WORD first, WORD count) override;
    BYTE In(WORD port) override;
    void Out(WORD port, BYTE value) override;

private:
    bool Granted(WORD port) const;

    mutable std::recursive_mutex m_lock; // handlers may touch other ports
    std::vector<std::pair<WORD, WORD>> m_allowed;
    std::vector<std::pair<WORD, WORD>> m_granted;
    std::map<WORD, std::function<BYTE()>> m_readers;
    std::map<WORD, std::function<void(BYTE)>> m_writers;
    std::map<WORD, BYTE> m_latched;
    std::vector<std::pair<WORD, BYTE>> m_writes;
};
