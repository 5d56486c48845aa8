/*
 * Implements blocking waits on kernel objects, the handle table, the record of owned objects and a
 * clock that can be switched to virtual time. A thread in Wait first tries its objects, then
 * queues a WaitBlock and sleeps on its own condition variable. Whoever changes an object's state
 * under S().lock calls StateChanged, which tries the queued waits in arrival order and marks the
 * satisfied ones done as it wakes them. Time-outs end through the same done flag, on the real and
 * the virtual clock alike. Handles live under a separate lock and share ownership of their
 * objects.
 */
#include "core/Kernel.h"

#include "core/Handle.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <pthread.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Kernel {
namespace {

using namespace std::chrono;

// Lives on the stack of the thread inside Wait and is read and written under S().lock once queued.
// Whoever sets 'done' also stores the result; the waiter then takes its own block off the list.
struct WaitBlock {
    std::span<const std::shared_ptr<KernelObject>> objects;
    bool all = false;
    DWORD threadId = 0;
    bool timed = false;
    nanoseconds deadline{};
    bool done = false;
    DWORD result = WAIT_TIMEOUT;
    std::condition_variable wake;
};

struct Dispatcher {
    std::function<void()> run;
    bool alerted = false;
};

struct State {
    std::mutex lock;
    std::list<WaitBlock*> waiting; // in arrival order
    std::condition_variable timedWaitsChanged;
    std::unordered_map<DWORD, std::vector<std::shared_ptr<KernelObject>>> owned;
    std::unordered_map<DWORD, Dispatcher> dispatchers;

    std::mutex handleLock;
    std::unordered_map<UINT_PTR, std::shared_ptr<KernelObject>> handles;
    std::unordered_map<const KernelObject*, int> handleCounts;
    UINT_PTR lastHandle = 0;
};

// Never destroyed: detached threads may still wait while the process exits.
State& S()
{
    static State* state = new State;
    return *state;
}

std::atomic<bool> g_virtual{false};
std::atomic<bool> g_autoAdvance{false};
std::atomic<long long> g_virtualNow{0};

nanoseconds RealNow() { return steady_clock::now().time_since_epoch(); }
nanoseconds NowLocked() { return g_virtual ? nanoseconds(g_virtualNow.load()) : RealNow(); }

// A thread that ever waited here (and so may own a mutex) abandons what it owns when it ends, also
// when it was not started through CreateThread.
struct ExitWatch {
    DWORD threadId = GetCurrentThreadId();
    ~ExitWatch() { ThreadEnded(threadId); }
};
// Constructed when a thread first uses it; only then does its destructor run at thread exit, so
// Wait and NoteOwner read it on purpose.
thread_local ExitWatch t_exitWatch;

// Runs under S().lock and takes the objects for b's thread when it succeeds. When waiting for any,
// the lowest index that can be acquired wins: the third object gives WAIT_OBJECT_0 + 2. An empty
// list cannot be satisfied, so such a wait ends by time-out.
bool TrySatisfy(WaitBlock& b)
{
    const auto& objects = b.objects;
    if (objects.empty())
        return false;
    if (!b.all) {
        for (size_t i = 0; i < objects.size(); ++i) {
            DWORD r = objects[i]->TryAcquire(b.threadId);
            if (r != WAIT_TIMEOUT) {
                b.result = r + DWORD(i);
                return true;
            }
        }
        return false;
    }
    size_t got = 0;
    DWORD result = WAIT_OBJECT_0;
    for (; got < objects.size(); ++got) {
        DWORD r = objects[got]->TryAcquire(b.threadId);
        if (r == WAIT_TIMEOUT)
            break;
        // The first abandoned object names the result: with objects 1 and 2 abandoned it is
        // WAIT_ABANDONED_0 + 1, and the test on 'result' keeps 2 from replacing it.
        if (r == WAIT_ABANDONED && result == WAIT_OBJECT_0)
            result = WAIT_ABANDONED_0 + DWORD(got);
    }
    if (got == objects.size()) {
        b.result = result;
        return true;
    }
    // All or nothing: what was taken so far goes back, last first, so a failed attempt leaves
    // nothing held.
    while (got > 0)
        objects[--got]->Unacquire(b.threadId);
    return false;
}

void Finish(WaitBlock& b, DWORD result)
{
    b.done = true;
    b.result = result;
    b.wake.notify_one();
    if (b.timed)
        S().timedWaitsChanged.notify_all();
}

void ExpireTimedWaits(nanoseconds now, bool all)
{
    // Finished blocks are skipped because their threads already hold what they waited for; a
    // time-out written over the result would hide that.
    for (WaitBlock* b : S().waiting)
        if (!b->done && b->timed && (all || b->deadline <= now))
            Finish(*b, WAIT_TIMEOUT);
}

void MoveVirtualTime(nanoseconds to)
{
    if (to.count() > g_virtualNow) {
        g_virtualNow = to.count();
        ExpireTimedWaits(to, false);
    }
}

bool AnyChangesOutside(std::span<const std::shared_ptr<KernelObject>> objects)
{
    return std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->ChangesOutside(); });
}

bool HasDuplicates(std::span<const std::shared_ptr<KernelObject>> objects)
{
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j)
            if (objects[i] == objects[j])
                return true;
    return false;
}

// Runs the thread's dispatcher when a message was posted to it; false when there was nothing.
bool DispatchIfAlerted(Lock& lock, DWORD threadId)
{
    auto d = S().dispatchers.find(threadId);
    if (d == S().dispatchers.end() || !d->second.alerted)
        return false;
    // The flag is cleared and the function copied before unlocking: an alert that arrives during
    // run() sets the flag again, and run() may replace or remove the dispatcher.
    d->second.alerted = false;
    auto run = d->second.run;
    lock.unlock();
    run();
    lock.lock();
    return true;
}

// A forked child has only the forking thread: the waits and owners of the parent's other threads
// do not exist in it.
void PrepareFork() { S().lock.lock(); }
void ParentAfterFork() { S().lock.unlock(); }
void ChildAfterFork()
{
    State& s = S();
    s.waiting.clear();
    s.dispatchers.clear();
    s.lock.unlock();
}
[[maybe_unused]] const int g_forkHandlers = pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork);

} // namespace

Lock Acquire() { return Lock(S().lock); }

// The caller must hold S().lock. TrySatisfy acquires on behalf of the sleeping thread, so an
// auto-reset event goes to the earliest waiter that can take it, and no other thread can slip in
// before that one wakes.
void StateChanged()
{
    for (WaitBlock* b : S().waiting)
        if (!b->done && TrySatisfy(*b))
            Finish(*b, b->result);
}

DWORD Wait(std::span<const std::shared_ptr<KernelObject>> objects, bool waitAll, DWORD milliseconds,
           bool dispatch)
{
    if (objects.size() > MAXIMUM_WAIT_OBJECTS)
        return WAIT_FAILED;
    for (const auto& o : objects)
        if (!o)
            return WAIT_FAILED;
    // An auto-reset event listed twice would be used up by its first entry and fail the second, so
    // a wait for all could not end.
    if (waitAll && HasDuplicates(objects))
        return WAIT_FAILED;

    const DWORD self = t_exitWatch.threadId;
    State& s = S();
    Lock lock(s.lock);
    WaitBlock b;
    b.objects = objects;
    b.all = waitAll;
    b.threadId = self;
    if (TrySatisfy(b))
        return b.result;
    if (milliseconds == 0) {
        if (objects.empty()) {
            lock.unlock();
            std::this_thread::yield();
        }
        return WAIT_TIMEOUT;
    }
    b.timed = milliseconds != INFINITE;
    // Fixed once, so wake-ups and dispatched calls do not extend the time-out.
    if (b.timed)
        b.deadline = NowLocked() + std::chrono::milliseconds(milliseconds);
    s.waiting.push_back(&b);
    const auto entry = std::prev(s.waiting.end());
    if (b.timed) {
        s.timedWaitsChanged.notify_all();
        // With auto-advance the clock jumps to this deadline: at 100 ms a wait of 50 ms moves it
        // to 150 ms, ends timed waits due earlier too and marks this one done, so the loop below
        // is skipped.
        if (g_virtual && g_autoAdvance)
            MoveVirtualTime(b.deadline);
    }

    // Another process can release a mutex without telling us: then look again, at most every 16 ms.
    nanoseconds poll = 1ms;
    while (!b.done) {
        if (dispatch && DispatchIfAlerted(lock, self))
            continue;
        const bool outside = AnyChangesOutside(objects);
        if (g_virtual) {
            // Only AdvanceVirtualTime ends a virtual time-out.
            if (outside)
                b.wake.wait_for(lock, poll);
            else
                b.wake.wait(lock);
        } else {
            nanoseconds until = b.timed ? b.deadline : nanoseconds::max();
            if (outside)
                until = std::min(until, RealNow() + poll);
            if (until == nanoseconds::max())
                b.wake.wait(lock);
            else
                b.wake.wait_until(lock, steady_clock::time_point(duration_cast<steady_clock::duration>(until)));
            if (!b.done && b.timed && RealNow() >= b.deadline)
                Finish(b, WAIT_TIMEOUT);
        }
        if (!b.done && outside && TrySatisfy(b))
            Finish(b, b.result);
        if (outside)
            poll = std::min<nanoseconds>(poll * 2, 16ms);
    }
    s.waiting.erase(entry);
    return b.result;
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    if (!object)
        return nullptr;
    State& s = S();
    std::lock_guard guard(s.handleLock);
    // Counting up by 4 from 0 makes the first handle 4, which keeps handles apart from null, and a
    // closed handle's value is not simply handed to the next object.
    s.lastHandle += 4;
    ++s.handleCounts[object.get()];
    s.handles.emplace(s.lastHandle, std::move(object));
    return reinterpret_cast<HANDLE>(s.lastHandle);
}

std::shared_ptr<KernelObject> FromHandle(HANDLE handle)
{
    State& s = S();
    std::lock_guard guard(s.handleLock);
    auto it = s.handles.find(reinterpret_cast<UINT_PTR>(handle));
    return it == s.handles.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> object; // destroyed after the table's lock is released
    bool last = false;
    {
        State& s = S();
        std::lock_guard guard(s.handleLock);
        auto it = s.handles.find(reinterpret_cast<UINT_PTR>(handle));
        if (it == s.handles.end())
            return false;
        object = std::move(it->second);
        s.handles.erase(it);
        auto count = s.handleCounts.find(object.get());
        last = --count->second == 0;
        if (last)
            s.handleCounts.erase(count);
    }
    // Called with the table unlocked but 'object' still held, so the object may use handle calls
    // itself.
    if (last)
        object->LastHandleClosed();
    return true;
}

void NoteOwner(DWORD threadId, const std::shared_ptr<KernelObject>& object)
{
    if (threadId == GetCurrentThreadId())
        (void)t_exitWatch.threadId; // its end must abandon the object
    auto& mine = S().owned[threadId];
    if (std::find(mine.begin(), mine.end(), object) == mine.end())
        mine.push_back(object);
}

void NoteReleased(DWORD threadId, const KernelObject* object)
{
    auto it = S().owned.find(threadId);
    if (it == S().owned.end())
        return;
    auto& mine = it->second;
    std::erase_if(mine, [&](const auto& o) { return o.get() == object; });
    if (mine.empty())
        S().owned.erase(it);
}

void ThreadEnded(DWORD threadId)
{
    std::vector<std::shared_ptr<KernelObject>> mine; // released after the lock
    Lock lock = Acquire();
    State& s = S();
    s.dispatchers.erase(threadId);
    auto it = s.owned.find(threadId);
    if (it == s.owned.end())
        return;
    // Moved out before OwnerEnded runs, so a call from there to NoteReleased cannot change the
    // list being walked. A second ThreadEnded for the same thread, as from RunThread and then
    // ExitWatch, finds nothing left.
    mine = std::move(it->second);
    s.owned.erase(it);
    for (const auto& o : mine)
        o->OwnerEnded(threadId);
    lock.unlock();
}

void SetDispatcher(std::function<void()> dispatch)
{
    Lock lock = Acquire();
    DWORD self = GetCurrentThreadId();
    if (dispatch)
        S().dispatchers[self] = Dispatcher{std::move(dispatch), false};
    else
        S().dispatchers.erase(self);
}

void AlertThread(DWORD threadId)
{
    Lock lock = Acquire();
    auto d = S().dispatchers.find(threadId);
    if (d == S().dispatchers.end())
        return;
    // Stays set until the thread next blocks in a wait with dispatch on, so an alert sent while it
    // is busy is not lost.
    d->second.alerted = true;
    for (WaitBlock* b : S().waiting)
        if (b->threadId == threadId)
            b->wake.notify_one();
}

void StartVirtualTime(nanoseconds start, bool autoAdvance)
{
    Lock lock = Acquire();
    // Deadlines of the old clock mean nothing on the new one, so pending timed waits end now with
    // WAIT_TIMEOUT. g_virtual is set last, so readers without the lock that see it set find the
    // start time in place.
    ExpireTimedWaits({}, true);
    g_virtualNow = start.count();
    g_autoAdvance = autoAdvance;
    g_virtual = true;
}

void StopVirtualTime()
{
    Lock lock = Acquire();
    g_virtual = false;
    g_autoAdvance = false;
    ExpireTimedWaits({}, true);
}

void AdvanceVirtualTime(nanoseconds by)
{
    Lock lock = Acquire();
    if (g_virtual)
        MoveVirtualTime(nanoseconds(g_virtualNow) + by);
}

void SetAutoAdvance(bool on) { g_autoAdvance = on; }

bool IsVirtualTime() { return g_virtual; }
bool AutoAdvance() { return g_autoAdvance; }
nanoseconds VirtualNow() { return nanoseconds(g_virtualNow.load()); }

namespace {
int CountTimedWaits()
{
    return int(std::count_if(S().waiting.begin(), S().waiting.end(),
                             [](const WaitBlock* b) { return b->timed && !b->done; }));
}
} // namespace

int TimedWaits()
{
    Lock lock = Acquire();
    return CountTimedWaits();
}

bool WaitForTimedWaits(int count, std::chrono::milliseconds realBound)
{
    Lock lock = Acquire();
    // New timed waits and Finish signal this condition. The bound runs on real time, and false
    // means it ran out before 'count' timed waits were pending.
    return S().timedWaitsChanged.wait_for(lock, realBound, [&] { return CountTimedWaits() >= count; });
}

} // namespace Kernel
