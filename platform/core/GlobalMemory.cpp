#include "core/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The handle points at this header, so the data can move on a resize while the handle stays.
struct GlobalBlock {
    BYTE* data;
    size_t size;
    int locks;
};

GlobalBlock* Block(HGLOBAL h)
{
    return static_cast<GlobalBlock*>(h);
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes)
{
    auto* block = new (std::nothrow) GlobalBlock{nullptr, dwBytes, 0};
    if (!block)
        return nullptr;
    block->data = static_cast<BYTE*>((uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1)
                                                              : std::malloc(dwBytes ? dwBytes : 1));
    if (!block->data) {
        delete block;
        return nullptr;
    }
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags)
{
    GlobalBlock* block = Block(hMem);
    if (!block)
        return nullptr;
    auto* data = static_cast<BYTE*>(std::realloc(block->data, dwBytes ? dwBytes : 1));
    if (!data)
        return nullptr;
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > block->size)
        std::memset(data + block->size, 0, dwBytes - block->size);
    block->data = data;
    block->size = dwBytes;
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    GlobalBlock* block = Block(hMem);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    GlobalBlock* block = Block(hMem);
    if (!block || block->locks == 0)
        return FALSE;
    return --block->locks > 0;
}

size_t GlobalSize(HGLOBAL hMem)
{
    GlobalBlock* block = Block(hMem);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    GlobalBlock* block = Block(hMem);
    if (block) {
        std::free(block->data);
        delete block;
    }
    return nullptr;
}
