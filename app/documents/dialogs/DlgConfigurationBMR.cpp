#include "documents/dialogs/DlgConfigurationBMR.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

namespace {
constexpr const char* kBMRAuthor = "BMRAuthor";
} // namespace

CDlgConfigurationBMR::CDlgConfigurationBMR(CWnd* parent) : CDialog(IDD_CONFIGURATION_BMR, parent) {}

void CDlgConfigurationBMR::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_BMR_HARRIS_BENEDICT, m_nAuthor);
}

BOOL CDlgConfigurationBMR::OnInitDialog()
{
    // A value without a button of its own shows none chosen.
    m_nAuthor = theApp().m_nBMRAuthor - 1;
    return CDialog::OnInitDialog();
}

void CDlgConfigurationBMR::OnOK()
{
    UpdateData(TRUE);
    if (m_nAuthor >= 0) {
        // This one setting only: storing them all would also store what an open test changed.
        CVamberApp& app = theApp();
        app.m_nBMRAuthor = m_nAuthor + 1;
        app.WriteProfileInt(VamberSection::Settings, kBMRAuthor, app.m_nBMRAuthor);
    }
    EndDialog(IDOK);
}
