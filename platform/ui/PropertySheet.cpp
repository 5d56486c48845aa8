/*
 * Runs a tabbed dialog over a list of pages that belong to the caller. CreateDialogWindow measures
 * the page templates, builds the tabs and buttons and opens the start page. A tab click goes
 * through SetActivePage, which asks the shown page to let go before ShowPage brings in the next;
 * OK and Apply go through ApplyPages. Tabs and m_pages must keep the same order, because m_active
 * indexes both. When the code itself changes the tab bar it blocks the bar's signals, or the
 * change would come back as a page switch.
 */
#include "ui/PropertySheet.h"

#include "core/Resources.h"
#include "ui/Button.h"
#include "ui/ControlMessages.h"
#include "ui/PlatformIds.h"
#include "ui/PropertyPage.h"

#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
    ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
END_MESSAGE_MAP()

namespace {

constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

} // namespace

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
{
    m_caption.LoadString(captionId);
    m_pParentWnd = parent;
    m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage) : m_caption(caption)
{
    m_pParentWnd = parent;
    m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet()
{
    // The buttons and pages go with the window; the window goes before the button objects.
    if (m_hWnd)
        DestroyWindow();
    // Clears the back pointers so that a later SetModified does not reach a dead sheet. This
    // writes to the pages, so a page still in the list must outlive the sheet.
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = nullptr;
}

// ------------------------------------------------------------------------------------------ pages

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // Null and a page already in the list are ignored, so an index from GetPageIndex is
    // unambiguous.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    // Before the window exists there is no tab bar; CreateDialogWindow then adds the tabs for the
    // whole list.
    if (m_hWnd)
        AddTab(page);
}

// For a page that is not in the list the index is -1, which GetPage turns into null, and nothing
// happens.
void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return;
    if (page->m_hWnd)
        page->DestroyWindow();
    page->m_pSheet = nullptr;
    m_pages.erase(m_pages.begin() + index);
    if (m_tabs) {
        // QTabBar picks another current tab when the current one goes and would report it; the
        // choice is made below instead.
        const QSignalBlocker block(m_tabs);
        m_tabs->removeTab(index);
    }
    if (m_active == index) {
        // Reset first, because the old index now names a different page, which ShowPage would take
        // for the shown one. With three pages, removing active page 1 shows the page that moved
        // into its place; removing active page 2 shows page 1.
        m_active = -1;
        if (!m_pages.empty())
            ShowPage(std::min(index, GetPageCount() - 1));
    } else if (m_active > index) {
        // The shown page stays the same but moved down one place: active 2 becomes 1 when page 0
        // goes.
        --m_active;
    }
    UpdateApplyButton();
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

// Without a window the start page counts as the active one, which lets callers use GetActivePage
// before DoModal.
int CPropertySheet::GetActiveIndex() const { return m_hWnd ? m_active : int(m_psh.nStartPage); }

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = UINT(index);
        return TRUE;
    }
    if (index == m_active)
        return TRUE;
    CPropertyPage* current = GetActivePage();
    // A refusal returns before anything has changed, so the current page and m_active stay.
    if (current && current->m_hWnd && !current->OnKillActive())
        return FALSE;
    return ShowPage(index);
}

bool CPropertySheet::ShowPage(int index)
{
    CPropertyPage* next = GetPage(index);
    // The order matters: the window must exist before OnSetActive, which may write to its
    // controls. The old page is still visible here, so a refusal just needs the tab put back.
    if (!next || !EnsurePageWindow(next) || !next->OnSetActive()) {
        if (m_tabs && m_active >= 0) {
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(m_active);
        }
        return false;
    }
    // ApplyPages may ask for the page that is already shown, which must not be hidden.
    if (CPropertyPage* current = GetPage(m_active); current && current != next && current->m_hWnd)
        current->ShowWindow(SW_HIDE);
    m_active = index;
    next->ShowWindow(SW_SHOW);
    if (m_tabs) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    return true;
}

bool CPropertySheet::EnsurePageWindow(CPropertyPage* page)
{
    if (page->m_hWnd)
        return true;
    if (!page->CreateDialogWindow(this))
        return false;
    page->MoveWindow(m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height());
    return true;
}

void CPropertySheet::SetTitle(LPCTSTR title)
{
    m_caption = title ? title : "";
    if (m_hWnd)
        SetWindowText(m_caption);
}

void CPropertySheet::AddTab(CPropertyPage* page)
{
    // The first tab added to an empty bar becomes current at once, which would otherwise start a
    // page switch.
    const QSignalBlocker block(m_tabs);
    m_tabs->addTab(QString::fromStdString(page->GetCaption().ToUtf8()));
}

// ---------------------------------------------------------------------------------------- window

BOOL CPropertySheet::CreateDialogWindow(CWnd* parent)
{
    if (m_pages.empty())
        return FALSE;
    CSize pageSize(0, 0);
    // Width and height are maximised separately: pages of 200 x 100 and 150 x 180 give an area of
    // 200 x 180. One page without a template stops the whole sheet from opening.
    for (CPropertyPage* page : m_pages) {
        const Resources::DialogTemplate* tmpl = page->GetTemplate();
        if (!tmpl)
            return FALSE;
        const CSize size = TemplatePixelSize(*tmpl);
        pageSize.cx = std::max(pageSize.cx, size.cx);
        pageSize.cy = std::max(pageSize.cy, size.cy);
    }
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The rectangle is provisional; MoveWindow below sets the real size once the tabs have been
    // measured.
    if (!CreateEx(0, "#32770", m_caption, style, CRect(0, 0, 100, 100), parent, 0))
        return FALSE;

    m_tabs = new QTabBar(GetWidget());
    m_tabs->setDrawBase(true);
    m_tabs->setFocusPolicy(Qt::TabFocus);
    for (CPropertyPage* page : m_pages)
        AddTab(page);
    const int tabHeight = m_tabs->sizeHint().height();
    m_pageRect = CRect(CPoint(kMargin, kMargin + tabHeight), pageSize);
    // There is room for three buttons even when Apply is left out, so the width is at least 3 * 75
    // + 4 * 7 + 14 = 267.
    const int width = std::max(int(pageSize.cx), 3 * kButtonWidth + 4 * kMargin) + 2 * kMargin;
    m_tabs->setGeometry(kMargin, kMargin, width - 2 * kMargin, tabHeight);
    // The tab bar has already moved when this runs. ShowPage restores the tab if the new page
    // refuses; the code here also covers a shown page that will not leave. m_tabs is tested after
    // the call because a page's handler could have closed the sheet.
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_tabs, [this](int index) {
        // A page that refused to go stays, with its tab.
        if (!SetActivePage(index) && m_tabs && m_active >= 0) {
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(m_active);
        }
    });

    // OK, Cancel and Apply at the bottom right, as the framework lays them out.
    m_buttons.clear();
    std::vector<std::pair<UINT, UINT>> buttons = {{IDOK, AFX_IDS_PS_OK}, {IDCANCEL, AFX_IDS_PS_CANCEL}};
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        buttons.push_back({ID_APPLY_NOW, AFX_IDS_PS_APPLY_NOW});
    const int buttonsTop = m_pageRect.bottom + kMargin;
    // At width 267 three buttons start at 267 - 7 - 3 * 82 + 7 = 21, then 103 and 185; the last
    // ends at 260, one margin from the edge.
    int x = width - kMargin - int(buttons.size()) * (kButtonWidth + kMargin) + kMargin;
    for (const auto& [id, textId] : buttons) {
        CString text;
        text.LoadString(textId);
        auto button = std::make_unique<CButton>();
        const DWORD type = id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        button->Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, CRect(x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight),
                       this, id);
        x += kButtonWidth + kMargin;
        m_buttons.push_back(std::move(button));
    }
    SetDefID(IDOK);
    MoveWindow(0, 0, width, buttonsTop + kButtonHeight + kMargin);
    CenterWindow(parent);

    // No page is shown yet, so ShowPage has nothing to hide and no tab to go back to.
    m_active = -1;
    // A start page past the end becomes the last one (5 of three pages gives index 2). If it
    // refuses, the first page gets a try before the sheet gives up.
    if (!ShowPage(std::min(int(m_psh.nStartPage), GetPageCount() - 1)) && !ShowPage(0)) {
        DestroyWindow();
        return FALSE;
    }
    UpdateApplyButton();
    // Sent after the first page is up, so a handler already finds an active page. A nonzero answer
    // gives that page the focus.
    if (SendMessage(WM_INITDIALOG, 0, 0))
        GetActivePage()->SetFocus();
    return m_hWnd != nullptr;
}

BOOL CPropertySheet::DestroyWindow()
{
    // The tab bar goes with the window's widget.
    m_tabs = nullptr;
    return CDialog::DestroyWindow();
}

void CPropertySheet::UpdateApplyButton()
{
    // A sheet without a window or without an Apply button has nothing to update.
    if (CWnd* apply = m_hWnd ? GetDlgItem(ID_APPLY_NOW) : nullptr)
        apply->EnableWindow(std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->IsModified(); }));
}

BOOL CPropertySheet::IsApplyEnabled() const
{
    CWnd* apply = m_hWnd ? GetDlgItem(ID_APPLY_NOW) : nullptr;
    return apply && apply->IsWindowEnabled();
}

// --------------------------------------------------------------------------------------- buttons

bool CPropertySheet::ApplyPages()
{
    CPropertyPage* current = GetActivePage();
    // Just the shown page is asked; the others passed OnKillActive when they were left.
    if (current && current->m_hWnd && !current->OnKillActive())
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[size_t(i)];
        if (!page->m_hWnd)
            continue;
        // Pages before the refusing one have already applied and are not rolled back: if page 1 of
        // three refuses, page 0 has had OnApply and page 2 has not. The modified flags stay set,
        // so the next attempt calls page 0 again.
        if (!page->OnApply()) {
            ShowPage(i);
            return false;
        }
    }
    // Written directly rather than through SetModified, which would update the button once per
    // page.
    for (CPropertyPage* page : m_pages)
        page->m_bModified = FALSE;
    UpdateApplyButton();
    return true;
}

void CPropertySheet::OnOK()
{
    if (ApplyPages())
        EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow()
{
    // Ignores the command while the button is disabled or absent.
    if (IsApplyEnabled())
        ApplyPages();
}

void CPropertySheet::OnCancel()
{
    if (CPropertyPage* current = GetActivePage(); current && current->m_hWnd && !current->OnQueryCancel())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd)
            page->OnReset();
    EndDialog(IDCANCEL);
}

BOOL CPropertySheet::PressButton(int button)
{
    // Indexed by the PSBTN_ values, which start at 1, so entry 0 is a filler. The range check
    // below keeps the index inside the table.
    static const UINT ids[] = {0, IDOK, IDCANCEL, ID_APPLY_NOW};
    if (!m_hWnd || button < PSBTN_OK || button > PSBTN_APPLYNOW)
        return FALSE;
    CWnd* control = GetDlgItem(int(ids[button]));
    if (!control || !control->IsWindowEnabled())
        return FALSE;
    // SendMessage returns after the command was handled, so the pages have answered by then. TRUE
    // means that the button was pressed, not that the pages agreed: an OK that a page refused also
    // returns TRUE.
    SendMessage(WM_COMMAND, MAKEWPARAM(ids[button], BN_CLICKED), reinterpret_cast<LPARAM>(control->m_hWnd));
    return TRUE;
}
