// The session's table of window handles: every window of every program of the system gets its
// handle here, so that handles are unique in their low 16 bits among live windows (peers pass a
// handle as 16 bits). Top-level windows carry their class, title, state and process, for
// FindWindow and broadcasts. A program is present while it holds its presence lock; the entries
// of a program that died are ignored by readers and purged by the next allocation.
#pragma once

#include "ipc/Messages.h"
#include "core/String.h"

#include <optional>
#include <sys/types.h>
#include <vector>

struct WindowEntry {
    enum Flags : DWORD { TopLevel = 1, Visible = 2, Enabled = 4 };

    HWND hwnd = nullptr;
    pid_t pid = 0;
    DWORD flags = 0;
    CString className;
    CString title;

    bool Has(Flags f) const { return (flags & f) != 0; }
};

namespace WindowTable {

constexpr int kMaxClassName = 256;
constexpr int kMaxTitle = 1024;

// A new handle for a window of this program described by 'entry' (its handle and process are
// filled in here); null when the table is full or cannot be written. Child windows get their
// handles here too, without the TopLevel flag.
HWND Allocate(const WindowEntry& entry);
// A handle for a child window of this program. Children are addressed by handle alone, never
// found by class or title, so they are handed out from blocks that the program reserves in the
// table, one change of the table per block; a freed one goes back to the program, which gives it
// out again only after many others (a late message must not reach a new window).
HWND AllocateChild();
void ReleaseChild(HWND hwnd);
// Changes the class, title and flags of a window of this program.
bool Update(const WindowEntry& entry);
// Frees the handle of a window of this program.
void Release(HWND hwnd);
// Frees every handle of this program's process id (at its end, or left by an earlier program).
void ReleaseProcess();

// The entry of a live window, by its full handle or by its low 16 bits alone.
std::optional<WindowEntry> Find(HWND hwnd);
// All windows of live programs, in the order of creation.
std::vector<WindowEntry> Live();

// True while the program with process id 'pid' is present on the bus.
bool IsPresent(pid_t pid);
// Makes this program present (idempotent); false when the runtime folder is unusable.
bool EnsurePresent();

} // namespace WindowTable
