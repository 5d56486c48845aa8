// CMainWindowDrawingLock: the main window's drawing stopped for a series of row recalculations, so
// that the views show the result once, when the lock ends.
#pragma once

#include "core/Types.h"

class CMainWindowDrawingLock {
public:
    // Locks when there is a main window and no other window holds the lock.
    CMainWindowDrawingLock();
    ~CMainWindowDrawingLock() { Unlock(); }
    CMainWindowDrawingLock(const CMainWindowDrawingLock&) = delete;
    CMainWindowDrawingLock& operator=(const CMainWindowDrawingLock&) = delete;

    // Ends the lock early; the destructor then does nothing.
    void Unlock();

private:
    BOOL m_bLocked;
};
