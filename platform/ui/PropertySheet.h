// CPropertySheet: a dialog of tabbed pages (PropertyPage.h) with OK, Cancel and, unless
// PSH_NOAPPLYNOW, Apply. A page's window is made when it is first shown. Changing the page, OK and
// Apply first ask the shown page to let go (its validation); OK and Apply then give every page
// that was shown OnApply, in page order, and the first that refuses is shown and keeps the sheet
// open. Cancel asks the shown page (OnQueryCancel), then gives the shown pages OnReset. Apply is
// enabled while a page is marked modified. DoModal returns IDOK or IDCANCEL; the page objects and
// their members stay with the caller.
//
// Tests answer the sheet like any modal dialog (UiHooks): the handler gets the sheet, shows pages
// with SetActivePage, drives a page with the dialog driver and presses the sheet's buttons.
#pragma once

#include "ui/Dialog.h"

#include <memory>
#include <vector>

class CButton;
class CPropertyPage;
class QTabBar;

constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr int PSBTN_OK = 1, PSBTN_CANCEL = 2, PSBTN_APPLYNOW = 3;
constexpr UINT ID_APPLY_NOW = 0x3021;

struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
    UINT nStartPage = 0;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Pages are shown in the order they were added; the sheet does not own them.
    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    int GetActiveIndex() const;
    // Shows a page as a click on its tab does (FALSE when the shown page or the new one refused).
    // Before the sheet is made it chooses the page the sheet opens with.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    void SetTitle(LPCTSTR title);
    // Presses OK, Cancel or Apply (PSBTN_...) as the user does.
    BOOL PressButton(int button);
    BOOL IsApplyEnabled() const;
    BOOL DestroyWindow() override;

    PROPSHEETHEADER m_psh;

protected:
    BOOL CreateDialogWindow(CWnd* parent) override;
    void OnOK() override;
    void OnCancel() override;
    void OnApplyNow();

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertyPage;
    // Makes the page's window on first use and places it under the tabs.
    bool EnsurePageWindow(CPropertyPage* page);
    bool ShowPage(int index);
    // OnApply of every page that has its window; FALSE when one refused (it is then shown).
    bool ApplyPages();
    void UpdateApplyButton();
    void AddTab(CPropertyPage* page);

    CString m_caption;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    QTabBar* m_tabs = nullptr;
    CRect m_pageRect;
    std::vector<std::unique_ptr<CButton>> m_buttons;
};
