// The machinery under every waitable object of the platform (events, mutexes, threads, and what
// other parts add, such as processes): one lock over their states, a table of handles, and waits.
//
// A wait that cannot be satisfied at once leaves a wait block behind. Whoever changes an object's
// state calls StateChanged, which satisfies the waiting blocks in arrival order and takes the
// objects for them there and then (an auto-reset event goes to one waiter, a released mutex is
// handed to the next one), as the system's kernel does. So "which thread got it" is decided at the
// moment of the change, not when the woken thread happens to run, and a test can count exactly how
// many threads are still blocked.
//
// Time-outs are measured on the current clock (Clock.h): under the real clock with the monotonic
// clock, under the virtual clock by the test that advances it.
#pragma once

#include "core/Types.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

using HANDLE = void*;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // The following run with the kernel lock held.

    // Takes the object for 'threadId' when it is signalled: WAIT_OBJECT_0, or WAIT_ABANDONED for a
    // mutex whose holder ended without releasing it; WAIT_TIMEOUT when it is not signalled.
    virtual DWORD TryAcquire(DWORD threadId) = 0;
    // Gives back what the last TryAcquire for 'threadId' took (a wait for all objects that could
    // not get them all).
    virtual void Unacquire(DWORD /*threadId*/) {}
    // True while the object can become signalled without a StateChanged in this process (a mutex
    // held by another process): its waiters then look again every few milliseconds.
    virtual bool ChangesOutside() const { return false; }
    // The thread 'threadId', recorded as an owner with Kernel::NoteOwner, has ended.
    virtual void OwnerEnded(DWORD /*threadId*/) {}

    // Runs without the kernel lock when the last handle of the object has been closed. Calls that
    // took the object from a handle before may still be running on it (a port ends its reads here).
    virtual void LastHandleClosed() {}
};

namespace Kernel {

using Lock = std::unique_lock<std::mutex>;

// The lock over all object states and waits. No object may be destroyed while it is held (objects
// of other parts take their own locks when they go).
Lock Acquire();
// To be called, with the lock held, after an object's state changed so that it may satisfy waiters.
void StateChanged();

// Waits until one (or, with waitAll, every one) of 'objects' is signalled and takes it, or until
// 'milliseconds' pass on the current clock. No objects: a plain sleep. Returns WAIT_OBJECT_0 + i,
// WAIT_ABANDONED_0 + i, WAIT_TIMEOUT or WAIT_FAILED. With 'dispatch', a thread that installed a
// dispatcher keeps dispatching while it waits.
DWORD Wait(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll, DWORD milliseconds,
           bool dispatch = true);

// Handles: a table per process; closing the last handle of an object (and ending every wait on it)
// destroys it. RemoveHandle calls LastHandleClosed when the handle was the object's last.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FromHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);
template <class T> std::shared_ptr<T> FromHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FromHandle(handle));
}

// Ownership by threads, so that an owner's end abandons what it owns (lock held).
void NoteOwner(DWORD threadId, const std::shared_ptr<KernelObject>& object);
void NoteReleased(DWORD threadId, const KernelObject* object);
// Called when a thread ends; threads that ever waited here are covered on their own as well.
void ThreadEnded(DWORD threadId);

// The thread that owns windows installs its message dispatch here: while it waits on objects, a
// message posted to it (AlertThread) makes the wait run the dispatcher and go on waiting, so that a
// worker that sends to the interface thread can never deadlock with it. Empty function: remove.
void SetDispatcher(std::function<void()> dispatch);
void AlertThread(DWORD threadId);

// Virtual time, kept here because moving it and ending the waits it passes must be one step.
// Used by Clock and VirtualClock.
void StartVirtualTime(std::chrono::nanoseconds start, bool autoAdvance);
void StopVirtualTime();
void AdvanceVirtualTime(std::chrono::nanoseconds by);
void SetAutoAdvance(bool on);
bool IsVirtualTime();
bool AutoAdvance();
std::chrono::nanoseconds VirtualNow();
int TimedWaits();
bool WaitForTimedWaits(int count, std::chrono::milliseconds realBound);

} // namespace Kernel
