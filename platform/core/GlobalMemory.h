// Movable memory blocks handed between owners by handle, as the clipboard takes them: a block is
// allocated, filled through GlobalLock, and its handle given away.
#pragma once

#include "core/Types.h"

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
// Resizes the block; the handle stays the same. Null on failure (the block is then unchanged).
HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
size_t GlobalSize(HGLOBAL hMem);
// Null on success, as the host system returns it.
HGLOBAL GlobalFree(HGLOBAL hMem);
