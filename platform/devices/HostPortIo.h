// I/O ports of the host through ioperm, inb and outb: x86 only, and only with the right to use raw
// I/O (CAP_SYS_RAWIO). Ports are touched only inside ranges granted by Acquire, so a refused grant
// never turns into a crash.
#pragma once

#include "devices/PortIo.h"

#include <bitset>
#include <mutex>

class CHostPortIo : public IPortIo {
public:
    bool Acquire(WORD first, WORD count) override;
    BYTE In(WORD port) override;
    void Out(WORD port, BYTE value) override;

private:
    // ioperm reaches the first 0x400 ports, where the card and parallel ports live.
    static constexpr unsigned kPorts = 0x400;
    std::mutex m_lock;
    std::bitset<kPorts> m_granted;
};
