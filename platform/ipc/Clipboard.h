// The session's clipboard, shared by all programs of the user: one block per format, kept in the
// runtime folder. Formats are the standard ones or names registered with RegisterClipboardFormat
// (the same number in every program). Only one program has the clipboard open at a time.
//
// Blocks follow the framework's rules: after SetClipboardData the clipboard owns the block (the
// caller must neither free nor use it); GetClipboardData returns the clipboard's copy, which the
// caller reads but does not free. Both stay valid until this program opens the clipboard again.
#pragma once

#include "core/GlobalMemory.h"
#include "ipc/Messages.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;

// FALSE when another program (or another thread of this one) has the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Removes every format; the clipboard must be open.
BOOL EmptyClipboard();
// Stores the block's bytes under 'format'; the clipboard must be open. Returns the block (now the
// clipboard's), or null on failure (the block stays the caller's).
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// A copy of the bytes stored under 'format', or null; the clipboard must be open.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormat(LPCSTR name);
// Copies the name of a registered format (at most size - 1 bytes and a NUL); returns its length,
// 0 for a format that is not registered.
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
