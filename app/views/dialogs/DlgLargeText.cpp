/*
 * Keeps a label in step with m_strText, which the owner may change at any time: ShowText runs when
 * the window is initialised and again on every paint, so invalidating the window is enough to
 * bring up a new text. Clicks go the other way, to the tables of the open exercise test.
 */
#include "views/dialogs/DlgLargeText.h"

#include "documents/DocTorviTest.h"
#include "application/VamberApp.h"
#include "views/TableView.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/ClientDC.h"
#include "ui/FontFaces.h"
#include "ui/WmMacros.h"

BEGIN_MESSAGE_MAP(CDlgLargeText, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDlgLargeText::CDlgLargeText() : CDialog(IDD_LARGE_TEXT, nullptr) {}

CDlgLargeText::~CDlgLargeText()
{
    // The window goes first, while m_font, which its label uses, still exists.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgLargeText::Create(CWnd* owner) { return CDialog::Create(IDD_LARGE_TEXT, owner); }

BOOL CDlgLargeText::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowText();
    return TRUE;
}

void CDlgLargeText::ShowText()
{
    CWnd* label = GetDlgItem(IDC_LARGE_TEXT);
    if (!label)
        return;
    // The font is created once and kept; on other systems the label keeps the dialog's font.
    if (theApp().m_bWindowsNT && m_font.IsNull()) {
        const char* face = IsFontFaceInstalled(kFace) ? kFace : kFallbackFace;
        if (m_font.CreateFont(kHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face))
            label->SetFont(&m_font);
    }
    CString shown;
    label->GetWindowText(shown);
    // Also run on every paint: setting the same text again would only ask for another paint.
    if (shown != m_strText)
        label->SetWindowText(m_strText);
}

void CDlgLargeText::OnPaint()
{
    // Needed although nothing is drawn with it: it validates the window, and without it Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    ShowText();
}

void CDlgLargeText::OnLButtonDown(UINT, CPoint)
{
    CDocTorviTest* doc = theApp().FindTorviTestDoc();
    if (!doc)
        return;
    for (CView* view : doc->GetViews())
        if (auto* table = dynamic_cast<CTableView*>(view))
            table->ChooseTitleParameter();
}
