// CDocMailbox: a hidden window that takes the private commands posted for one document by its
// worker threads (a new result row, the end of a test). Posting to the document's own mailbox
// rather than to the main window means the command reaches the document it is about, not
// whichever document is active when it arrives; once the document has closed its mailbox is gone
// and a late command is dropped. The mailbox goes with its document only: a close request (which
// any program of the user can post to it) leaves it, so that no program can cut a running test off
// from its rows and its end.
#pragma once

#include "ui/Wnd.h"

class CDocument;

class CDocMailbox : public CWnd {
public:
    explicit CDocMailbox(CDocument* pDoc) : m_pDoc(pDoc) {}
    ~CDocMailbox() override;

    // Makes the hidden window (interface thread). FALSE when it cannot be made.
    BOOL Create();
    // Posts WM_COMMAND 'command' to the mailbox (any thread); FALSE when it is gone.
    BOOL Post(UINT command) const;

protected:
    // Commands go to the document's own command map.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // WM_CLOSE does nothing; the rest as any window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDocument* m_pDoc;
    HWND m_hMailbox = nullptr; // copied for posting threads
};
