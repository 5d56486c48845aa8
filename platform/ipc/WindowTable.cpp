#include "ipc/WindowTable.h"

#include "ipc/Bytes.h"
#include "ipc/FileLock.h"
#include "ipc/RuntimeDir.h"
#include "ipc/SharedTable.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <unistd.h>

namespace WindowTable {
namespace {

constexpr DWORD kLowFirst = 0x0001;
constexpr DWORD kLowLast = 0xFFFE; // 0xFFFF is HWND_BROADCAST
constexpr DWORD kGenerationLast = 0x7FFF; // handles stay positive as 32-bit integers
constexpr size_t kChildBlock = 64;   // child handles reserved at a time
constexpr size_t kReuseDelay = 256;  // freed child handles that wait before one is given out again

struct Table {
    DWORD nextLow = kLowFirst;
    DWORD generation = 1;
    std::vector<WindowEntry> entries;
};

SharedTable& File()
{
    static SharedTable file("windows", 16u << 20);
    return file;
}

Table Decode(const std::string& bytes)
{
    Table t;
    if (bytes.empty())
        return t;
    ByteReader in(bytes);
    t.nextLow = in.U32();
    t.generation = in.U32();
    while (!in.failed() && !in.atEnd()) {
        WindowEntry e;
        e.hwnd = HandleFromValue(in.U32());
        e.pid = pid_t(in.U32());
        e.flags = in.U32();
        e.className = in.Text(kMaxClassName);
        e.title = in.Text(kMaxTitle);
        if (in.failed())
            break;
        t.entries.push_back(std::move(e));
    }
    if (t.nextLow < kLowFirst || t.nextLow > kLowLast)
        t.nextLow = kLowFirst;
    if (t.generation < 1 || t.generation > kGenerationLast)
        t.generation = 1;
    return t;
}

std::string Encode(const Table& t)
{
    ByteWriter out;
    out.U32(t.nextLow);
    out.U32(t.generation);
    for (const WindowEntry& e : t.entries) {
        out.U32(HandleValue(e.hwnd));
        out.U32(DWORD(e.pid));
        out.U32(e.flags);
        out.Text(e.className.Left(kMaxClassName));
        out.Text(e.title.Left(kMaxTitle));
    }
    return std::move(out.str());
}

// Liveness of each process asked about once per reading of the table.
class Presence {
public:
    bool operator()(pid_t pid)
    {
        auto [it, added] = m_known.try_emplace(pid, false);
        if (added)
            it->second = IsPresent(pid);
        return it->second;
    }

private:
    std::map<pid_t, bool> m_known;
};

bool Change(const std::function<bool(Table&)>& change)
{
    return File().Update([&](std::string& bytes) {
        Table t = Decode(bytes);
        if (!change(t))
            return false;
        bytes = Encode(t);
        return true;
    });
}

// This program's child handles: never used ones of its reserved blocks, and freed ones in the
// order they were freed. A forked child process starts without them (they are its parent's).
struct ChildPool {
    std::mutex mutex;
    pid_t owner = 0;
    std::vector<HWND> fresh;
    std::deque<HWND> freed;
    std::unordered_set<DWORD> idle; // fresh and freed: in the table, but no window of ours

    void Reset(pid_t pid)
    {
        owner = pid;
        fresh.clear();
        freed.clear();
        idle.clear();
    }
    // True for a handle of this program's blocks that no window holds now.
    bool IsIdle(HWND hwnd)
    {
        std::lock_guard lock(mutex);
        return owner == getpid() && idle.count(HandleValue(hwnd)) != 0;
    }
};

ChildPool& Pool()
{
    static auto* pool = new ChildPool;
    return *pool;
}

// New handles for 'entries', appended to the table.
bool AllocateIn(Table& t, std::vector<WindowEntry>& entries)
{
    Presence present;
    std::erase_if(t.entries, [&](const WindowEntry& e) { return !present(e.pid); });
    std::vector<bool> used(kLowLast + 1, false);
    for (const WindowEntry& e : t.entries)
        used[HandleValue(e.hwnd) & 0xFFFF] = true;
    // Handles are not reused at once: the search goes on from the last one handed out.
    DWORD low = t.nextLow;
    for (WindowEntry& e : entries) {
        for (DWORD tries = 0; used[low]; ++tries) {
            if (tries > kLowLast)
                return false;
            low = low >= kLowLast ? kLowFirst : low + 1;
        }
        used[low] = true;
        e.hwnd = HandleFromValue((t.generation << 16) | low);
        e.pid = getpid();
        t.nextLow = low = low >= kLowLast ? kLowFirst : low + 1;
        t.generation = t.generation >= kGenerationLast ? 1 : t.generation + 1;
    }
    t.entries.insert(t.entries.end(), entries.begin(), entries.end());
    return true;
}

bool SameHandle(HWND stored, HWND wanted)
{
    DWORD w = HandleValue(wanted);
    DWORD s = HandleValue(stored);
    return (w >> 16) == 0 ? (s & 0xFFFF) == w : s == w;
}

} // namespace

bool IsPresent(pid_t pid)
{
    try {
        return pid == getpid() || FileLock::IsHeld(RuntimeDir::ProcessFile(pid, ".lock"));
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool EnsurePresent()
{
    static std::mutex mutex;
    static std::unique_ptr<FileLock> presence;
    std::lock_guard lock(mutex);
    if (presence)
        return true;
    try {
        auto held = std::make_unique<FileLock>(RuntimeDir::ProcessFile(getpid(), ".lock"), FileLock::Mode::Try);
        if (!held->held())
            return false;
        // Entries left by an earlier program that had our process id are not ours.
        ReleaseProcess();
        presence = std::move(held);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

HWND Allocate(const WindowEntry& entry)
{
    if (!EnsurePresent())
        return nullptr;
    std::vector<WindowEntry> added{entry};
    bool allocated = false;
    const bool stored = Change([&](Table& t) { return allocated = AllocateIn(t, added); });
    return stored && allocated ? added[0].hwnd : nullptr;
}

HWND AllocateChild()
{
    // Before the pool's lock: becoming present empties the pool under it.
    if (!EnsurePresent())
        return nullptr;
    ChildPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    if (pool.owner != getpid())
        pool.Reset(getpid());
    HWND hwnd = nullptr;
    if (pool.freed.size() > kReuseDelay) {
        hwnd = pool.freed.front();
        pool.freed.pop_front();
        pool.idle.erase(HandleValue(hwnd));
        return hwnd;
    }
    if (pool.fresh.empty()) {
        std::vector<WindowEntry> block(kChildBlock);
        bool allocated = false;
        const bool stored = Change([&](Table& t) { return allocated = AllocateIn(t, block); });
        if (!stored || !allocated)
            return nullptr;
        // Handed out in the order they were made.
        for (auto it = block.rbegin(); it != block.rend(); ++it) {
            pool.fresh.push_back(it->hwnd);
            pool.idle.insert(HandleValue(it->hwnd));
        }
    }
    hwnd = pool.fresh.back();
    pool.fresh.pop_back();
    pool.idle.erase(HandleValue(hwnd));
    return hwnd;
}

void ReleaseChild(HWND hwnd)
{
    ChildPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    if (pool.owner == getpid() && pool.idle.insert(HandleValue(hwnd)).second)
        pool.freed.push_back(hwnd);
}

bool Update(const WindowEntry& entry)
{
    bool found = false;
    bool stored = Change([&](Table& t) {
        for (WindowEntry& e : t.entries)
            if (e.hwnd == entry.hwnd && e.pid == getpid()) {
                e.flags = entry.flags;
                e.className = entry.className;
                e.title = entry.title;
                found = true;
            }
        return found;
    });
    return stored && found;
}

void Release(HWND hwnd)
{
    Change([&](Table& t) {
        return std::erase_if(t.entries, [&](const WindowEntry& e) { return e.hwnd == hwnd && e.pid == getpid(); }) > 0;
    });
}

void ReleaseProcess()
{
    {
        ChildPool& pool = Pool();
        std::lock_guard lock(pool.mutex);
        pool.Reset(getpid());
    }
    pid_t self = getpid();
    Change([&](Table& t) { return std::erase_if(t.entries, [&](const WindowEntry& e) { return e.pid == self; }) > 0; });
}

std::optional<WindowEntry> Find(HWND hwnd)
{
    if (!hwnd || hwnd == HWND_BROADCAST)
        return std::nullopt;
    Table t = Decode(File().Read());
    for (const WindowEntry& e : t.entries)
        if (SameHandle(e.hwnd, hwnd)) {
            if (e.pid == getpid() && Pool().IsIdle(e.hwnd))
                return std::nullopt;
            return IsPresent(e.pid) ? std::optional(e) : std::nullopt;
        }
    return std::nullopt;
}

std::vector<WindowEntry> Live()
{
    Table t = Decode(File().Read());
    Presence present;
    std::erase_if(t.entries, [&](const WindowEntry& e) { return !present(e.pid); });
    return std::move(t.entries);
}

} // namespace WindowTable
