/*
 * Runs the round trip from the application's settings to the pages and back, changing the
 * application only after OK.
 */
#include "shell/options/OptionsSheet.h"

#include "application/VamberApp.h"

COptionsSheet::COptionsSheet(UINT captionId, CWnd* parent) : CPropertySheet(captionId, parent)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

BOOL COptionsSheet::Run(CVamberApp& app)
{
    SetValues(app);
    if (DoModal() != IDOK)
        return FALSE;
    GetValues(app);
    Store(app);
    return TRUE;
}

void COptionsSheet::Store(CVamberApp& app) { app.SerialSettings(FALSE); }

void COptionsSheet::RemovePages()
{
    // Index 0 is removed each time because the remaining pages move down.
    while (GetPageCount() > 0)
        RemovePage(0);
}
