/*
 * Serves resizable memory blocks from the C heap. A handle is the address of a small Block record
 * and the bytes hang off that record, so a resize can move the bytes while the handle stays the
 * same. Calls that take a handle look it up in one set of live blocks, under one mutex, before
 * they touch it.
 */
#include "core/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct Block {
    BYTE* data = nullptr;
    SIZE_T size = 0;
    UINT locks = 0;
};

// Handles are checked against the live blocks, so a stale or foreign handle is refused instead
// of being dereferenced.
std::mutex mutex;
std::unordered_set<Block*>& Live()
{
    static auto* live = new std::unordered_set<Block*>;
    return *live;
}

// Reads the set without locking, so the caller must already hold the mutex and keep it while it
// uses the block.
Block* Find(HGLOBAL handle)
{
    auto* b = static_cast<Block*>(handle);
    return Live().count(b) ? b : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto* b = new (std::nothrow) Block;
    if (!b)
        return nullptr;
    // Zero-sized blocks still get their own storage, so their handles stay distinct and lockable.
    b->data = static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1));
    if (!b->data) {
        delete b;
        return nullptr;
    }
    b->size = bytes;
    std::lock_guard lock(mutex);
    Live().insert(b);
    return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags)
{
    std::lock_guard lock(mutex);
    Block* b = Find(handle);
    if (!b)
        return nullptr;
    // The result goes into a local first: when realloc fails, the old bytes are still valid and
    // b->data must keep pointing to them.
    auto* data = static_cast<BYTE*>(std::realloc(b->data, bytes ? bytes : 1));
    if (!data)
        return nullptr;
    if ((flags & GMEM_ZEROINIT) && bytes > b->size)
        std::memset(data + b->size, 0, bytes - b->size);
    b->data = data;
    b->size = bytes;
    return b;
}

LPVOID GlobalLock(HGLOBAL handle)
{
    std::lock_guard lock(mutex);
    Block* b = Find(handle);
    if (!b)
        return nullptr;
    ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    std::lock_guard lock(mutex);
    Block* b = Find(handle);
    if (!b || b->locks == 0)
        return FALSE;
    --b->locks;
    // FALSE has two meanings in this call: the last lock was just released, or there was nothing
    // to unlock.
    return b->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    std::lock_guard lock(mutex);
    Block* b = Find(handle);
    return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    std::lock_guard lock(mutex);
    Block* b = Find(handle);
    if (!b)
        return handle;
    Live().erase(b);
    std::free(b->data);
    delete b;
    return nullptr;
}
