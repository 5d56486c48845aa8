/*
 * Finds the bridge by window class alone, whatever its title; the close request is posted, so the
 * caller doesn't wait for it.
 */
#include "documents/BridgeLinks.h"

#include "BridgeMessages.h"

#include "ui/Wnd.h"

CBridgeLinks* CBridgeLinks::Of(CWnd* mainWnd) { return dynamic_cast<CBridgeLinks*>(mainWnd); }

void CBridgeLinks::CloseQuenor()
{
    if (HWND quenor = FindWindow(BridgeMessages::QuenorClass, nullptr))
        ::PostMessage(quenor, WM_CLOSE, 0, 0);
}

BOOL CBridgeLinks::IsQuenorRunning() { return FindWindow(BridgeMessages::QuenorClass, nullptr) != nullptr; }
