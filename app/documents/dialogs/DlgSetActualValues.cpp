/*
 * Proposes three values when the dialog opens and hands back whatever the exchange last read from
 * the fields. OnInitDialog sets the defaults anew, so the results of an earlier opening are not
 * offered again.
 */
#include "documents/dialogs/DlgSetActualValues.h"

#include "../../../resources/Vamber/resource.h"
#include "patient/PatientData.h"
#include "application/VamberApp.h"

#include "ui/DataExchange.h"

namespace {

constexpr double kSpinMin = 0, kSpinMax = 50;
constexpr double kTemperatureMin = 30, kTemperatureMax = 42;

} // namespace

CDlgSetActualValues::CDlgSetActualValues(CWnd* parent) : CDialog(IDD_SET_ACTUAL_VALUES, parent) {}

void CDlgSetActualValues::GetValues(double& temperature, double& pH, double& hb) const
{
    temperature = m_dTemperature;
    pH = m_dPH;
    hb = m_dHb;
}

void CDlgSetActualValues::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BODY_TEMPERATURE_SPIN, m_spinTemperature);
    DDX_Control(pDX, IDC_BODY_PH_SPIN, m_spinPH);
    DDX_Control(pDX, IDC_HB_SPIN, m_spinHb);
    DDX_Text(pDX, IDC_BODY_TEMPERATURE, m_dTemperature);
    // The temperature spin is set up with the wider 0 to 50 range, so this check is what refuses
    // 45, for example.
    DDV_MinMaxDouble(pDX, m_dTemperature, kTemperatureMin, kTemperatureMax);
    // pH and Hb are held by their spin ranges only.
    DDX_Text(pDX, IDC_BODY_PH, m_dPH);
    DDX_Text(pDX, IDC_HB, m_dHb);
}

BOOL CDlgSetActualValues::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CPatientData* patient = theApp().m_pPatient;
    m_dTemperature = 37.0;
    m_dPH = 7.4;
    // The tests run left to right, so a null patient is not dereferenced; without a valid female
    // patient kHbOther is used.
    m_dHb = patient && patient->Valid() && patient->IsFemale() ? kHbFemale : kHbOther;
    m_spinTemperature.Init(kSpinMin, kSpinMax, 1, m_dTemperature);
    m_spinPH.Init(kSpinMin, kSpinMax, 1, m_dPH);
    m_spinHb.Init(kSpinMin, kSpinMax, 1, m_dHb);
    return TRUE;
}
