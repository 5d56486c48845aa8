/*
 * Brackets the first showing of a test's frame with a drawing lock on the main window. The
 * document arranges its views before the base class shows the frame.
 */
#include "documents/TorviDocTemplate.h"

#include "../../resources/Vamber/resource.h"
#include "documents/VamberDoc.h"

#include "core/WinApp.h"
#include "ui/FrameWnd.h"
#include "ui/WindowUpdateLock.h"

IMPLEMENT_DYNAMIC(CTorviDocTemplate, CMultiDocTemplate)

CTorviDocTemplate::CTorviDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

void CTorviDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL)
{
    CWnd* main = AfxGetApp() ? AfxGetApp()->GetMainWnd() : nullptr;
    // The result is kept so that only a lock taken here is released below.
    const BOOL locked = main && LockWindowUpdate(main);
    if (auto* doc = dynamic_cast<CVamberDoc*>(pDoc))
        doc->OnInitialFrameUpdate(pFrame);
    CMultiDocTemplate::InitialUpdateFrame(pFrame, pDoc, TRUE);
    // SendMessage returns after the command is handled, so the title is rebuilt while drawing is
    // still locked.
    if (main)
        main->SendMessage(WM_COMMAND, ID_MAIN_REBUILD_TITLE, 0);
    if (locked)
        LockWindowUpdate(nullptr);
}
