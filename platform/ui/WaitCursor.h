// The wait cursor: shown while a long operation runs on the interface thread. Calls nest; the
// cursor returns when the last one ends. On other threads, or without an interface, they do nothing.
#pragma once

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows it again after something (a message box) changed the cursor.
    void Restore();
};

namespace WaitCursor {
void Begin();
void End();
void Restore();
// How many Begin calls are not yet ended.
int Depth();
} // namespace WaitCursor
