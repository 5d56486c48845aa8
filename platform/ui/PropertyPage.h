// CPropertyPage: one page of a property sheet (PropertySheet.h), a child dialog made from its
// DIALOGEX template when the sheet first shows it; its controls, data exchange and validation are
// a dialog's. The sheet asks the page before it is left (OnKillActive: the data exchange with
// validation, so a value out of range keeps the page shown with the framework's message), tells
// it when it is shown again (OnSetActive: the members go back into the controls), and on OK or
// Apply gives every page that was shown OnApply, on Cancel OnReset. Pages never shown get none of
// these calls: their members pass through the sheet unchanged.
#pragma once

#include "ui/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    // 'captionId': the tab's text; 0 takes the template's caption.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    CString GetCaption() const;
    // A changed page enables the sheet's Apply button (until the next OK or Apply).
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_bModified; }
    // The sheet the page was added to (null before).
    CPropertySheet* GetSheet() const { return m_pSheet; }

    // The page is about to be shown; FALSE refuses. The base puts the members into the controls,
    // except the first time (OnInitDialog did).
    virtual BOOL OnSetActive();
    // The page is about to be left, by another page, OK or Apply; FALSE keeps it. The base:
    // UpdateData(TRUE).
    virtual BOOL OnKillActive();
    // OK or Apply: the page's changes take effect. The base calls OnOK; FALSE keeps the sheet open
    // on this page.
    virtual BOOL OnApply();
    // Cancel: the base calls OnCancel.
    virtual void OnReset();
    // Cancel was pressed on this page; FALSE keeps the sheet open.
    virtual BOOL OnQueryCancel();

protected:
    // A page does not end anything: the sheet does. These are for derived pages to override.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL CreateDialogWindow(CWnd* parent) override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    UINT m_captionId;
    BOOL m_bModified = FALSE;
    bool m_firstSetActive = true;
};
