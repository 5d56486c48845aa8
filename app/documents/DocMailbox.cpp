/*
 * Commands posted by other threads arrive here as window messages and are handed on to the owning
 * document.
 */
#include "documents/DocMailbox.h"

#include "core/WinStyles.h"
#include "ui/Document.h"

CDocMailbox::~CDocMailbox()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDocMailbox::Create()
{
    if (!CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0))
        return FALSE;
    m_hMailbox = GetSafeHwnd();
    return TRUE;
}

BOOL CDocMailbox::Post(UINT command) const
{
    // Without the check for a null handle, PostMessage would queue the command to the calling
    // thread itself and report success.
    return m_hMailbox && ::PostMessage(m_hMailbox, WM_COMMAND, command, 0);
}

BOOL CDocMailbox::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT id = LOWORD(wParam);
    return id != 0 && m_pDoc->OnCmdMsg(id, CN_COMMAND, nullptr);
}

LRESULT CDocMailbox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_CLOSE ? 0 : CWnd::WindowProc(message, wParam, lParam);
}
