/*
 * Edits a copy of the heart rate in m_nField and hands it to m_nHR only after validation: 300
 * keeps the dialog open and m_nHR unchanged.
 */
#include "views/dialogs/DlgHREdition.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

CDlgHREdition::CDlgHREdition(CWnd* parent) : CDialog(IDD_HR_EDITION, parent) {}

void CDlgHREdition::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HR_VALUE, m_nField);
    DDV_MinMaxUInt(pDX, m_nField, 0, kMaxHR);
}

BOOL CDlgHREdition::OnInitDialog()
{
    // Must precede the base call, which fills the edit box from m_nField.
    m_nField = m_nHR;
    return CDialog::OnInitDialog();
}

void CDlgHREdition::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_nHR = m_nField;
    EndDialog(IDOK);
}
