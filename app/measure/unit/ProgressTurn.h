// CProgressTurn: one pass of an auxiliary device thread (load reader, phase control, blood
// pressure) under the named mutex "THREAD_PROGRESS", so that the test's device threads take their
// passes one at a time. The acquisition start makes the mutex and keeps it for the program's life;
// a pass opens it by name, waits a bounded time and goes on whether or not it got it, and gives it
// back (and closes its handle) when the pass ends.
#pragma once

#include "core/Kernel.h"

class CProgressTurn {
public:
    static constexpr DWORD kWaitMs = 500;

    explicit CProgressTurn(DWORD waitMs = kWaitMs);
    ~CProgressTurn();
    CProgressTurn(const CProgressTurn&) = delete;
    CProgressTurn& operator=(const CProgressTurn&) = delete;

    // The pass holds the mutex (FALSE: it is missing or was not free in time).
    BOOL IsOwned() const { return m_bOwned; }

private:
    HANDLE m_hMutex;
    BOOL m_bOwned = FALSE;
};
