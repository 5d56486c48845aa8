/*
 * Edits the least reference phase length held in the application settings, and opens the phase
 * programme by a command to the main window. The setting changes only after OK has passed the
 * range check.
 */
#include "documents/dialogs/DlgMetabolismAnalyse.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"
#include "ui/MessageLoop.h"
#include "ui/SpinButtonCtrl.h"

BEGIN_MESSAGE_MAP(CDlgMetabolismAnalyse, CDialog)
ON_COMMAND(IDC_METABOLISM_CHANGE_PHASES, OnChangePhases)
END_MESSAGE_MAP()

CDlgMetabolismAnalyse::CDlgMetabolismAnalyse(CWnd* parent) : CDialog(IDD_METABOLISM_ANALYSE, parent) {}

void CDlgMetabolismAnalyse::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_METABOLISM_MINUTES, m_nMinutes);
    DDV_MinMaxInt(pDX, m_nMinutes, kMinMinutes, kMaxMinutes);
}

BOOL CDlgMetabolismAnalyse::OnInitDialog()
{
    // Loaded before the base call, whose data exchange writes m_nMinutes into the field.
    m_nMinutes = theApp().m_nMinPhsTimeEnergy;
    CDialog::OnInitDialog();
    CWnd* text = GetDlgItem(IDC_METABOLISM_TEXT);
    if (CFont* font = text ? text->GetFont() : nullptr) {
        LOGFONT lf = font->m_lf;
        // The height may be negative, which means character height rather than cell height;
        // multiplying keeps the sign, so -11 becomes -33.
        lf.lfHeight *= 3;
        // The controls only borrow the font, so it is a member and not a local. If it cannot be
        // made, both keep their usual font.
        if (m_largeFont.CreateFontIndirect(&lf)) {
            text->SetFont(&m_largeFont);
            if (CWnd* unit = GetDlgItem(IDC_METABOLISM_UNIT))
                unit->SetFont(&m_largeFont);
        }
    }
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_METABOLISM_SPIN)))
        spin->SetRange32(kMinMinutes, kMaxMinutes);
    return TRUE;
}

void CDlgMetabolismAnalyse::OnOK()
{
    // Minutes outside 3 to 99 keep the dialog open and the settings untouched.
    if (!UpdateData(TRUE))
        return;
    CVamberApp& app = theApp();
    app.m_nMinPhsTimeEnergy = m_nMinutes;
    app.SerialSettings(FALSE);
    EndDialog(IDOK);
}

void CDlgMetabolismAnalyse::OnChangePhases()
{
    // The phase programme is the main window's command; this dialog stays open meanwhile.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_TEST_PHASES, 0);
}
