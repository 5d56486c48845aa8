/*
 * Tracks the owner and recursion depth of a mutex and hands it straight to a waiter on release.
 * TryAcquire records how it took the mutex so that Unacquire can undo just that step, which works
 * only until the next TryAcquire. Release and an owner's end both offer the mutex to waiters
 * through PassOn before it is freed.
 */
#include "core/KernelMutex.h"

DWORD KernelMutex::TryAcquire(DWORD threadId)
{
    if (m_owner == threadId) {
        ++m_count;
        m_took = Took::Recursion;
        return WAIT_OBJECT_0;
    }
    if (m_owner != 0)
        return WAIT_TIMEOUT;
    DWORD result;
    if (m_passing) {
        result = m_passingAbandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
        m_passing = false;
        m_took = Took::Passed;
    } else {
        result = TakeFree();
        if (result == WAIT_TIMEOUT)
            return result;
        m_took = Took::Free;
    }
    m_tookResult = result;
    m_owner = threadId;
    m_count = 1;
    Kernel::NoteOwner(threadId, shared_from_this());
    return result;
}

void KernelMutex::Unacquire(DWORD threadId)
{
    if (m_took == Took::Recursion) {
        --m_count;
        return;
    }
    m_owner = 0;
    m_count = 0;
    Kernel::NoteReleased(threadId, this);
    const bool abandoned = m_tookResult == WAIT_ABANDONED;
    if (m_took == Took::Passed) {
        m_passing = true;
        m_passingAbandoned = abandoned;
    } else {
        Free(abandoned);
    }
}

void KernelMutex::OwnerEnded(DWORD threadId)
{
    if (m_owner != threadId)
        return;
    m_owner = 0;
    m_count = 0;
    PassOn(true);
}

bool KernelMutex::Release(DWORD threadId)
{
    if (m_owner != threadId || threadId == 0)
        return false;
    if (--m_count > 0)
        return true;
    m_owner = 0;
    Kernel::NoteReleased(threadId, this);
    PassOn(false);
    return true;
}

void KernelMutex::PassOn(bool abandoned)
{
    m_passing = true;
    m_passingAbandoned = abandoned;
    Kernel::StateChanged();
    // StateChanged may have run TryAcquire for a waiter, which sets m_owner and clears m_passing;
    // the mutex is freed only when nobody took it.
    if (m_owner == 0 && m_passing) {
        m_passing = false;
        Free(abandoned);
    }
}

DWORD KernelMutex::TakeFree()
{
    DWORD result = m_abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
    // Abandonment is reported to one taker; Unacquire puts it back through Free.
    m_abandoned = false;
    return result;
}

void KernelMutex::Free(bool abandoned) { m_abandoned = abandoned; }
