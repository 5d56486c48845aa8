/*
 * Keeps two sets of five numbers: m_adValue, exchanged with the owner, and m_adField, bound to the
 * edit fields. Opening copies the first into the second, and OK copies back only after the whole
 * exchange succeeds, so after a cancel GetValues still returns what it would have returned before
 * opening. Index i means the same quantity in kFields, both arrays, the spins and the argument
 * lists, so their orders must change together.
 */
#include "documents/dialogs/DlgSPBDPBBorg.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

#include <algorithm>

namespace {

struct Field {
    int edit, spin;
    double min, max;
    int decimals;
};
// Systolic, diastolic, Borg, lactate, fatigue.
constexpr Field kFields[CDlgSPBDPBBorg::kValueCount] = {
    {IDC_SBP, IDC_SBP_SPIN, 0, 300, 0},         {IDC_DBP, IDC_DBP_SPIN, 0, 300, 0},
    {IDC_BORG, IDC_BORG_SPIN, 6, 20, 0},        {IDC_LACTATE, IDC_LACTATE_SPIN, 0, 25, 1},
    {IDC_FATIGUE, IDC_FATIGUE_SPIN, 0, 10, 1},
};

} // namespace

CDlgSPBDPBBorg::CDlgSPBDPBBorg(CWnd* parent) : CDialog(IDD_SPB_DPB_BORG, parent) {}

void CDlgSPBDPBBorg::SetValues(double systolic, double diastolic, double borg, double lactate, double fatigue)
{
    const double values[kValueCount] = {systolic, diastolic, borg, lactate, fatigue};
    std::copy(values, values + kValueCount, m_adValue);
}

void CDlgSPBDPBBorg::GetValues(double& systolic, double& diastolic, double& borg, double& lactate,
                               double& fatigue) const
{
    systolic = m_adValue[0];
    diastolic = m_adValue[1];
    borg = m_adValue[2];
    lactate = m_adValue[3];
    fatigue = m_adValue[4];
}

void CDlgSPBDPBBorg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kValueCount; ++i)
        DDX_Control(pDX, kFields[i].spin, m_spin[i]);
    for (int i = 0; i < kValueCount; ++i) {
        // Each range check directly follows its own field's transfer, because a failed check
        // reports on the control exchanged last.
        DDX_Text(pDX, kFields[i].edit, m_adField[i]);
        DDV_MinMaxDouble(pDX, m_adField[i], kFields[i].min, kFields[i].max);
    }
}

BOOL CDlgSPBDPBBorg::OnInitDialog()
{
    // Must precede the base call, whose initial data exchange writes m_adField to the controls.
    std::copy(m_adValue, m_adValue + kValueCount, m_adField);
    CDialog::OnInitDialog();
    for (int i = 0; i < kValueCount; ++i)
        m_spin[i].Init(kFields[i].min, kFields[i].max, kFields[i].decimals, m_adField[i]);
    if (CWnd* first = GetDlgItem(IDC_SBP))
        first->SetFocus();
    return FALSE; // the focus is in the first field
}

void CDlgSPBDPBBorg::OnOK()
{
    // A refused entry can leave m_adField partly overwritten; m_adValue is still untouched here.
    if (!UpdateData(TRUE))
        return;
    std::copy(m_adField, m_adField + kValueCount, m_adValue);
    EndDialog(IDOK);
}
