/*
 * Edits the conditions of a recorded test while the owning document does the reading and keeps the
 * result. OnTake validates the fields and passes the record number to the owner; values set
 * through the Set methods stay in the members until RefreshControls or the opening of the dialog
 * shows them. OK checks the values, calls the owner's OnTestLoaded and then ApplyRecordInfo, and
 * closes; Cancel has the owner clear its breaths. The owner pointer is used without a null check
 * and must stay valid as long as the dialog is in use.
 */
#include "documents/dialogs/DlgTakingTestFromDevice.h"

#include "documents/DocTestFromDevice.h"
#include "documents/dialogs/OptionControls.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "ui/DataExchange.h"
#include "ui/DateTimeCtrl.h"
#include "utilities/Interface.h"

BEGIN_MESSAGE_MAP(CDlgTakingTestFromDevice, CDialog)
    ON_COMMAND(IDC_TAKE, OnTake)
END_MESSAGE_MAP()

namespace {

constexpr int LastRecord = 9;
// The spin offers one record more than the field takes.
constexpr int SpinLastRecord = 10;

bool CoefficientOk(double c)
{
    // Both ends count as valid: 0.8 passes and 1.25 does not. The initial 0.0 fails, so a
    // coefficient that was never filled in is refused too.
    return c >= CDlgTakingTestFromDevice::CoefficientMin && c <= CDlgTakingTestFromDevice::CoefficientMax;
}

// A date-time member through its picker.
void DDX_Picker(CDataExchange* pDX, int id, COleDateTime& value)
{
    // If the control is not a date-time picker, the member keeps its value and the exchange goes
    // on.
    auto* picker = dynamic_cast<CDateTimeCtrl*>(pDX->PrepareCtrl(id));
    if (!picker)
        return;
    if (pDX->m_bSaveAndValidate)
        picker->GetTime(value);
    else
        picker->SetTime(value);
}

} // namespace

CDlgTakingTestFromDevice::CDlgTakingTestFromDevice(CDocTestFromDevice* owner, CWnd* parent)
    : CDialog(IDD_TAKING_TEST_FROM_DEVICE, parent), m_pOwner(owner)
{
    // The clock is read once, so the date and time halves of each pair describe the same moment
    // even around midnight.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    m_testDate = m_testTime = m_volumeDate = m_volumeTime = m_gasDate = m_gasTime = now;
}

void CDlgTakingTestFromDevice::SetAmbientConditions(int temperature, int humidity, int pressure)
{
    m_nTemperature = temperature;
    m_nHumidity = humidity;
    m_nPressure = pressure;
}

void CDlgTakingTestFromDevice::GetAmbientConditions(int& temperature, int& humidity, int& pressure) const
{
    temperature = m_nTemperature;
    humidity = m_nHumidity;
    pressure = m_nPressure;
}

void CDlgTakingTestFromDevice::SetGasCoefficients(double o2, double co2)
{
    m_dO2Coef = o2;
    m_dCO2Coef = co2;
}

void CDlgTakingTestFromDevice::GetGasCoefficients(double& o2, double& co2) const
{
    o2 = m_dO2Coef;
    co2 = m_dCO2Coef;
}

void CDlgTakingTestFromDevice::SetVolumeCalibrationTime(const COleDateTime& time) { m_volumeDate = m_volumeTime = time; }

void CDlgTakingTestFromDevice::SetGasCalibrationTime(const COleDateTime& time) { m_gasDate = m_gasTime = time; }

void CDlgTakingTestFromDevice::SetTestTime(const COleDateTime& time) { m_testDate = m_testTime = time; }

COleDateTime CDlgTakingTestFromDevice::Join(const COleDateTime& date, const COleDateTime& time)
{
    // Takes the day from one picker and the clock time from the other: 3 May 09:00 with 7 June
    // 14:30 gives 3 May 14:30. The unused half of each value is ignored, so it need not be kept in
    // step.
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                        time.GetSecond());
}

void CDlgTakingTestFromDevice::RefreshControls()
{
    // Before the window exists there is nothing to update, and OnInitDialog will show the members.
    // On an open dialog this overwrites whatever was typed but not yet read into them.
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CDlgTakingTestFromDevice::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The list is the document's, not typed: a full memory lists 40 characters, which a limit of
    // 30 would turn into a dialog that can never be left with OK.
    DDX_Text(pDX, IDC_TAKE_RECORD_LIST, m_strRecords);
    DDX_Text(pDX, IDC_TAKE_VOLUME_COEF, m_dVolumeCoef);
    DDX_Text(pDX, IDC_TAKE_RECORD, m_nRecord);
    // A spin position of 10 is refused here, both on Take and on OK. This is the only range check
    // in the exchange; the other limits are the spin ranges and the checks in OnOK.
    DDV_MinMaxInt(pDX, m_nRecord, 0, LastRecord);
    DDX_Picker(pDX, IDC_TAKE_TEST_DATE, m_testDate);
    DDX_Picker(pDX, IDC_TAKE_TEST_TIME, m_testTime);
    DDX_Picker(pDX, IDC_TAKE_VOLUME_DATE, m_volumeDate);
    DDX_Picker(pDX, IDC_TAKE_VOLUME_TIME, m_volumeTime);
    DDX_Picker(pDX, IDC_TAKE_GAS_DATE, m_gasDate);
    DDX_Picker(pDX, IDC_TAKE_GAS_TIME, m_gasTime);
    DDX_Text(pDX, IDC_TAKE_HUMIDITY, m_nHumidity);
    DDX_Text(pDX, IDC_TAKE_PRESSURE, m_nPressure);
    DDX_Text(pDX, IDC_TAKE_TEMPERATURE, m_nTemperature);
    DDX_Text(pDX, IDC_TAKE_O2_COEF, m_dO2Coef);
    DDX_Text(pDX, IDC_TAKE_CO2_COEF, m_dCO2Coef);
}

BOOL CDlgTakingTestFromDevice::OnInitDialog()
{
    CDialog::OnInitDialog();
    OptionControls::SetSpinRange(*this, IDC_TAKE_RECORD_SPIN, 0, SpinLastRecord);
    OptionControls::SetSpinRange(*this, IDC_TAKE_TEMPERATURE_SPIN, -100, 100);
    OptionControls::SetSpinRange(*this, IDC_TAKE_HUMIDITY_SPIN, 0, 100);
    OptionControls::SetSpinRange(*this, IDC_TAKE_PRESSURE_SPIN, 0, 1100);
    // The calibrations and the test's time are shown only, unless a service technician (the
    // "Service" setting at the service level) corrects them.
    const CVamberApp& app = theApp();
    const bool service = app.m_nService && app.m_nUserLevel == USER_LEVEL_SERVICE;
    // Disabled fields still take part in the data exchange, so their contents are read back and
    // the coefficients are checked on OK even when the user cannot edit them.
    OptionControls::Enable(*this,
                           {IDC_TAKE_TEST_DATE, IDC_TAKE_TEST_TIME, IDC_TAKE_VOLUME_COEF, IDC_TAKE_VOLUME_DATE,
                            IDC_TAKE_VOLUME_TIME, IDC_TAKE_O2_COEF, IDC_TAKE_CO2_COEF, IDC_TAKE_GAS_DATE,
                            IDC_TAKE_GAS_TIME},
                           service);
    return TRUE;
}

void CDlgTakingTestFromDevice::OnTake()
{
    if (!UpdateData(TRUE))
        return;
    // The exchange has just limited m_nRecord to 0..9, so the narrowing to BYTE loses nothing.
    m_pOwner->GetTestFromDevice(BYTE(m_nRecord));
}

void CDlgTakingTestFromDevice::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // These checks apply only when the owner holds a test from the device; without one, OK goes
    // through with zero values. Each refusal returns before the owner is called, so the dialog
    // stays open and can be corrected.
    if (m_pOwner->HasDeviceTest()) {
        // Zero is also what both members start with, so ambient values that were never entered are
        // caught.
        if (m_nHumidity == 0 || m_nPressure == 0) {
            MsgBox(IDS_IMPROVE_AMBIENT, MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (!CoefficientOk(m_dO2Coef) || !CoefficientOk(m_dCO2Coef) || !CoefficientOk(m_dVolumeCoef)) {
            MsgBox(IDS_IMPROVE_COEFFICIENTS, MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    // Both calls come after the exchange and the checks, so an owner reading the Get methods sees
    // the confirmed values. They also run when HasDeviceTest() is false.
    m_pOwner->OnTestLoaded();
    m_pOwner->ApplyRecordInfo();
    EndDialog(IDOK);
}

void CDlgTakingTestFromDevice::OnCancel()
{
    // The fields are not read here, so edits made since the last successful exchange do not reach
    // the members.
    m_pOwner->ClearBreaths();
    EndDialog(IDCANCEL);
}
