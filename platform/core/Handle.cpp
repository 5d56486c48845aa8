/*
 * Puts events, mutexes and threads behind handles and maps the system's calls onto the Kernel
 * functions. Calls that change an event or a thread resolve the handle to a shared object and work
 * under the kernel lock; setting an event or ending a thread then calls Kernel::StateChanged so
 * that waiting threads are served. The waits themselves run in Kernel::Wait, which asks the
 * objects through TryAcquire. Threads run detached in RunThread, which publishes the id, holds at
 * the gate while suspended, and records the exit code at the end.
 */
#include "core/Handle.h"

#include "core/KernelMutex.h"
#include "core/LastError.h"
#include "core/NamedMutex.h"

#include <condition_variable>
#include <string>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    // Runs under the kernel lock, as the state is a plain bool. A successful wait on an auto-reset
    // event consumes the signal, so one SetEvent lets one waiter through; a manual-reset event
    // stays signalled until it is reset.
    DWORD TryAcquire(DWORD) override
    {
        if (!m_signalled)
            return WAIT_TIMEOUT;
        if (!m_manualReset)
            m_signalled = false;
        return WAIT_OBJECT_0;
    }
    // Gives the signal back when a wait for all objects took this event and then failed on a later
    // one.
    void Unacquire(DWORD) override { m_signalled = true; }

    bool m_manualReset;
    bool m_signalled;
};

// Signalled once the thread has ended, and it stays so: a wait takes nothing from it, so any
// number of waiters can succeed.
class ThreadObject : public KernelObject {
public:
    DWORD TryAcquire(DWORD) override { return m_ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }

    // Under the kernel lock.
    DWORD m_id = 0;
    DWORD m_suspendCount = 0;
    bool m_running = false;
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
    int m_priority = THREAD_PRIORITY_NORMAL;
    std::condition_variable m_gate; // start-up: the id is known; the suspend count reached 0
};

void RunThread(const std::shared_ptr<ThreadObject>& thread, LPTHREAD_START_ROUTINE start, LPVOID parameter)
{
    {
        Kernel::Lock lock = Kernel::Acquire();
        thread->m_id = GetCurrentThreadId();
        thread->m_gate.notify_all();
        // The wait gives up the kernel lock, so CreateThread can read the id and ResumeThread can
        // lower the count while this thread is held here.
        thread->m_gate.wait(lock, [&] { return thread->m_suspendCount == 0; });
        thread->m_running = true;
    }
    const DWORD exitCode = start(parameter);
    // Mutexes it still owns are abandoned before anyone can see the thread ended.
    Kernel::ThreadEnded(thread->m_id);
    // Exit code and end flag change under one lock, so whoever wakes from a wait on the thread
    // finds its exit code already set.
    Kernel::Lock lock = Kernel::Acquire();
    thread->m_exitCode = exitCode;
    thread->m_ended = true;
    Kernel::StateChanged();
}

// Events by name, within the process.
struct NamedEvents {
    std::mutex lock;
    // Weak references let an event go when its last handle and waiter do; the expired slot stays,
    // and the next CreateEvent of that name refills it.
    std::unordered_map<std::string, std::weak_ptr<EventObject>> byName;
};
NamedEvents& Events()
{
    static NamedEvents* events = new NamedEvents;
    return *events;
}

// Returns false when the handle gives no T, else what 'change' returns. The object is declared
// before the lock, so the lock is released before a last reference can destroy the object.
template <class T> bool UnderLock(HANDLE handle, auto change)
{
    auto object = Kernel::FromHandleAs<T>(handle);
    if (!object)
        return false;
    Kernel::Lock lock = Kernel::Acquire();
    return change(*object);
}

} // namespace

BOOL CloseHandle(HANDLE object)
{
    if (Kernel::RemoveHandle(object))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }
DWORD GetCurrentProcessId() { return DWORD(getpid()); }
DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = DWORD(syscall(SYS_gettid));
    return id;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD, BOOL,
                     DWORD options)
{
    if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() || !target)
        return FALSE;
    auto object = Kernel::FromHandle(source);
    if (!object)
        return FALSE;
    *target = Kernel::AddHandle(object);
    // The new handle is added before the old one goes, so the object's handle count does not drop
    // to zero and LastHandleClosed is not called.
    if (options & DUPLICATE_CLOSE_SOURCE)
        Kernel::RemoveHandle(source);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    const std::shared_ptr<KernelObject> objects[] = {Kernel::FromHandle(object)};
    if (!objects[0])
        return WAIT_FAILED;
    return Kernel::Wait(objects, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles)
        return WAIT_FAILED;
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < count; ++i) {
        objects.push_back(Kernel::FromHandle(handles[i]));
        if (!objects.back())
            return WAIT_FAILED;
    }
    return Kernel::Wait(objects, waitAll != FALSE, milliseconds);
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCTSTR name)
{
    SetLastError(ERROR_SUCCESS);
    if (!name || !*name)
        return Kernel::AddHandle(std::make_shared<EventObject>(manualReset, initialState));
    NamedEvents& events = Events();
    // Held from lookup to insertion, so two threads that create the same name at once share one
    // event.
    std::lock_guard guard(events.lock);
    auto& slot = events.byName[name];
    auto event = slot.lock();
    if (event)
        SetLastError(ERROR_ALREADY_EXISTS);
    else {
        event = std::make_shared<EventObject>(manualReset, initialState);
        slot = event;
    }
    return Kernel::AddHandle(event);
}

BOOL SetEvent(HANDLE event)
{
    return UnderLock<EventObject>(event, [](EventObject& e) {
        e.m_signalled = true;
        Kernel::StateChanged();
        return true;
    });
}

BOOL ResetEvent(HANDLE event)
{
    return UnderLock<EventObject>(event, [](EventObject& e) {
        e.m_signalled = false;
        return true;
    });
}

BOOL PulseEvent(HANDLE event)
{
    return UnderLock<EventObject>(event, [](EventObject& e) {
        e.m_signalled = true;
        // Waiters are served in arrival order while the signal is up; an auto-reset event loses it
        // to the first that takes it. The lock is kept throughout, so a thread that starts waiting
        // later finds the event reset.
        Kernel::StateChanged();
        e.m_signalled = false;
        return true;
    });
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCTSTR name)
{
    std::shared_ptr<KernelMutex> mutex;
    bool existed = false;
    if (!name || !*name)
        mutex = std::make_shared<KernelMutex>();
    else
        mutex = NamedMutex::Open(name, true, &existed);
    if (!mutex)
        return nullptr;
    if (initialOwner && !existed) {
        Kernel::Lock lock = Kernel::Acquire();
        mutex->TryAcquire(GetCurrentThreadId());
    }
    HANDLE handle = Kernel::AddHandle(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenMutex(DWORD, BOOL, LPCTSTR name)
{
    if (!name || !*name)
        return nullptr;
    return Kernel::AddHandle(NamedMutex::Open(name, false, nullptr));
}

BOOL ReleaseMutex(HANDLE mutex)
{
    return UnderLock<KernelMutex>(mutex, [](KernelMutex& m) { return m.Release(GetCurrentThreadId()); });
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (!start)
        return nullptr;
    auto thread = std::make_shared<ThreadObject>();
    thread->m_suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
    try {
        // The lambda's own reference keeps the thread object alive after the caller closes its
        // handle.
        std::thread([thread, start, parameter] { RunThread(thread, start, parameter); }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    {
        Kernel::Lock lock = Kernel::Acquire();
        // A suspended thread publishes its id before it holds at the gate, so this wait ends for
        // it too.
        thread->m_gate.wait(lock, [&] { return thread->m_id != 0; });
        if (threadId)
            *threadId = thread->m_id;
    }
    return Kernel::AddHandle(thread);
}

DWORD ResumeThread(HANDLE thread)
{
    auto t = Kernel::FromHandleAs<ThreadObject>(thread);
    if (!t)
        return DWORD(-1);
    Kernel::Lock lock = Kernel::Acquire();
    const DWORD previous = t->m_suspendCount;
    if (previous > 0 && --t->m_suspendCount == 0)
        t->m_gate.notify_all();
    return previous;
}

DWORD SuspendThread(HANDLE thread)
{
    auto t = Kernel::FromHandleAs<ThreadObject>(thread);
    if (!t)
        return DWORD(-1);
    Kernel::Lock lock = Kernel::Acquire();
    // m_running is set once and not cleared, so a thread that has ended is refused as well.
    if (t->m_running)
        return DWORD(-1);
    return t->m_suspendCount++;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    return exitCode && UnderLock<ThreadObject>(thread, [&](ThreadObject& t) {
        *exitCode = t.m_exitCode;
        return true;
    });
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    return UnderLock<ThreadObject>(thread, [&](ThreadObject& t) {
        t.m_priority = priority;
        return true;
    });
}

int GetThreadPriority(HANDLE thread)
{
    int priority = THREAD_PRIORITY_ERROR_RETURN;
    UnderLock<ThreadObject>(thread, [&](ThreadObject& t) {
        priority = t.m_priority;
        return true;
    });
    return priority;
}
