/*
 * Gives a property page's default answers to the calls its sheet makes, passing most of them on to
 * the dialog's data exchange or to OnOK and OnCancel. The sheet sets m_pSheet, and each new window
 * sets m_firstSetActive again, so that its first activation does not fill the controls twice.
 */
#include "ui/PropertyPage.h"

#include "core/Resources.h"
#include "ui/PropertySheet.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_captionId(captionId) {}

CString CPropertyPage::GetCaption() const
{
    CString caption;
    // A caption string that fails to load falls back to the template's caption as well.
    if (m_captionId && caption.LoadString(m_captionId))
        return caption;
    const Resources::DialogTemplate* tmpl = GetTemplate();
    return tmpl ? CString(tmpl->caption) : CString();
}

void CPropertyPage::SetModified(BOOL changed)
{
    m_bModified = changed;
    // Without a sheet, before AddPage or after removal, just the flag changes.
    if (m_pSheet)
        m_pSheet->UpdateApplyButton();
}

BOOL CPropertyPage::OnSetActive()
{
    if (m_firstSetActive)
        m_firstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

BOOL CPropertyPage::CreateDialogWindow(CWnd* parent)
{
    const Resources::DialogTemplate* tmpl = GetTemplate();
    if (!tmpl || !parent)
        return FALSE;
    // The page lives inside the sheet whatever the template says about frames.
    Resources::DialogTemplate inside = *tmpl;
    inside.style = (tmpl->style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD;
    m_firstSetActive = true;
    return CreateFromTemplate(inside, parent);
}
