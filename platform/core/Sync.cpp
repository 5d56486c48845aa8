/*
 * Puts waiting, signalling and releasing on top of kernel objects. Events and mutexes create a
 * handle in their constructor and share the base class's wait and close, while CCriticalSection
 * leaves m_hObject null and waits on a KernelMutex it holds directly. CSingleLock works through
 * the virtual Lock and Unlock and remembers whether it holds the object, so its destructor
 * releases only what it obtained.
 */
#include "core/Sync.h"

#include "core/KernelMutex.h"

namespace {
// An abandoned mutex counts as success because the wait has already made the caller its owner. A
// time-out or a failed wait gives false.
bool Obtained(DWORD waitResult) { return waitResult == WAIT_OBJECT_0 || waitResult == WAIT_ABANDONED; }
} // namespace

CSyncObject::~CSyncObject()
{
    if (m_hObject)
        ::CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) { return Obtained(::WaitForSingleObject(m_hObject, timeout)); }

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes)
{
    // For an event, initiallyOwn is the initial state: TRUE creates it signalled, so the first
    // wait returns at once.
    m_hObject = ::CreateEvent(attributes, manualReset, initiallyOwn, name);
}

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }

CMutex::CMutex(BOOL initiallyOwn, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes)
{
    m_hObject = ::CreateMutex(attributes, initiallyOwn, name);
}

BOOL CMutex::Unlock() { return ::ReleaseMutex(m_hObject); }

CCriticalSection::CCriticalSection() : m_mutex(std::make_shared<KernelMutex>()) {}
CCriticalSection::~CCriticalSection() = default;

BOOL CCriticalSection::Lock(DWORD timeout)
{
    const std::shared_ptr<KernelObject> objects[] = {m_mutex};
    return Obtained(Kernel::Wait(objects, false, timeout, false));
}

BOOL CCriticalSection::Unlock()
{
    // Held until the function returns, so the mutex changes owner under the kernel lock.
    Kernel::Lock lock = Kernel::Acquire();
    return m_mutex->Release(GetCurrentThreadId());
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object)
{
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout)
{
    // A second Lock while held does not reach the object. A recursive lock is therefore taken
    // once, and the single Unlock balances it.
    if (!m_bAcquired && m_pObject)
        m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // A failed release leaves the flag set and returns FALSE. With nothing held, the object is not
    // touched and the result is TRUE.
    if (m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}
