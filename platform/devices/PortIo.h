// Direct input and output on the host's I/O ports, for the legacy measuring card and the parallel
// port. The installed backend is the host's (ioperm/inb/outb); tests install a simulated one.
#pragma once

#include "core/Types.h"

class IPortIo {
public:
    virtual ~IPortIo() = default;
    // Asks for access to 'count' ports from 'first'; false when the host refuses.
    virtual bool Acquire(WORD first, WORD count) = 0;
    // A port outside the acquired ranges reads as 0xFF (a floating bus) and ignores writes.
    virtual BYTE In(WORD port) = 0;
    virtual void Out(WORD port, BYTE value) = 0;
};

namespace PortIo {
// The backend in use: the installed one, else the host's.
IPortIo& Backend();
// Installs 'backend' (nullptr: the host's again); the caller keeps it alive while installed.
void SetBackend(IPortIo* backend);
} // namespace PortIo
