// Global memory blocks: the movable, lockable blocks that the clipboard takes over and that a
// shared memory file grows in. A handle stays the same when its block is resized; the bytes are
// reached between GlobalLock and GlobalUnlock.
#pragma once

#include "core/Types.h"

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A new block of 'bytes' bytes (zeroed with GMEM_ZEROINIT); null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes the block keeping its bytes (new bytes zeroed with GMEM_ZEROINIT); returns the same
// handle, or null (the block unchanged) on failure.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// The block's bytes (valid until the matching GlobalUnlock and while it is not resized); null for
// a handle that is not a live block.
LPVOID GlobalLock(HGLOBAL block);
// TRUE while the block stays locked by an earlier GlobalLock.
BOOL GlobalUnlock(HGLOBAL block);
// The block's size, 0 for a handle that is not a live block.
SIZE_T GlobalSize(HGLOBAL block);
// Frees the block; returns null on success and the handle when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
