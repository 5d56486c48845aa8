// A mutex as the system has it: owned by one thread, recursive for that thread, handed to the next
// waiter when released, and abandoned when its owner ends without releasing it (the next thread to
// get it learns that with WAIT_ABANDONED). This is the in-process part; NamedMutex adds the part
// that other processes see.
#pragma once

#include "core/Kernel.h"

class KernelMutex : public KernelObject, public std::enable_shared_from_this<KernelMutex> {
public:
    DWORD TryAcquire(DWORD threadId) override;
    void Unacquire(DWORD threadId) override;
    void OwnerEnded(DWORD threadId) override;

    // With the kernel lock held. False when 'threadId' does not own the mutex.
    bool Release(DWORD threadId);
    DWORD Owner() const { return m_owner; }

protected:
    // Takes the mutex when no thread of this process owns it: WAIT_OBJECT_0, WAIT_ABANDONED, or
    // WAIT_TIMEOUT while another process holds it.
    virtual DWORD TakeFree();
    // No thread of this process owns it any more; 'abandoned' when its last owner ended holding it.
    virtual void Free(bool abandoned);

private:
    // Hands the mutex to a waiting thread of this process, else frees it.
    void PassOn(bool abandoned);

    DWORD m_owner = 0;
    LONG m_count = 0;
    bool m_abandoned = false;  // in-process only: the last owner ended holding it
    bool m_passing = false;    // released while this process still holds it, being handed on
    bool m_passingAbandoned = false;
    // What the last TryAcquire did, for Unacquire.
    enum class Took { Recursion, Passed, Free } m_took = Took::Free;
    DWORD m_tookResult = WAIT_OBJECT_0;
};
