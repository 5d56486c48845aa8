/*
 * Reads and writes x86 I/O ports directly, limited to those Acquire has obtained from the kernel.
 * Until Acquire succeeds, and on other processors, In gives 0xFF and Out does nothing. One lock
 * guards the set of granted ports.
 */
#include "devices/HostPortIo.h"
#include "devices/BackendSlot.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define HOST_HAS_PORT_IO 1
#endif

bool CHostPortIo::Acquire(WORD first, WORD count)
{
    // The sum is wider than a WORD, so 0xFFFF + 2 is 0x10001 and does not wrap to 1.
    if (count == 0 || unsigned(first) + count > kPorts)
        return false;
#ifdef HOST_HAS_PORT_IO
    std::lock_guard lock(m_lock);
    if (ioperm(first, count, 1) != 0)
        return false;
    // Recorded only after the kernel agreed, since access to a port without permission faults.
    for (unsigned p = first; p < unsigned(first) + count; ++p)
        m_granted.set(p);
    return true;
#else
    return false;
#endif
}

BYTE CHostPortIo::In(WORD port)
{
#ifdef HOST_HAS_PORT_IO
    std::lock_guard lock(m_lock);
    if (port < kPorts && m_granted.test(port))
        return inb(port);
#endif
    return 0xFF;
}

void CHostPortIo::Out(WORD port, BYTE value)
{
#ifdef HOST_HAS_PORT_IO
    std::lock_guard lock(m_lock);
    if (port < kPorts && m_granted.test(port))
        outb(value, port);
#endif
}

namespace PortIo {

namespace {
CBackendSlot<IPortIo, CHostPortIo> g_slot;
}

IPortIo& Backend()
{
    return g_slot.Get();
}

void SetBackend(IPortIo* backend)
{
    g_slot.Set(backend);
}

} // namespace PortIo
