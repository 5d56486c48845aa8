#include "documents/DocCalib.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNAMIC(CDocCalib, CVamberDoc)

BEGIN_MESSAGE_MAP(CDocCalib, CVamberDoc)
END_MESSAGE_MAP()

BOOL CDocCalib::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_bNewDocument = 1;
    theApp().m_bDocOpen = TRUE;
    return TRUE;
}
