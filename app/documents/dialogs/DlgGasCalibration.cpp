/*
 * Runs the user's side of a gas calibration: it checks the model gas values, shows readings and
 * chart points as they come in, and judges the resulting coefficients. The owner sets ranges,
 * model gas and mode before the dialog opens, because OnInitDialog builds the fields, spin buttons
 * and chart scales from them. During a run, values from the worker wait under m_pendingLock until
 * OnReadings takes them over for display. SetCoefficients only stores its values; OnResult shows
 * and judges them.
 */
#include "documents/dialogs/DlgGasCalibration.h"

#include "../../../resources/Vamber/resource.h"

#include "core/Clock.h"
#include "ui/CmdTarget.h"
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"
#include "ui/WmMacros.h"
#include "utilities/Numbers.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CDlgGasCalibration, CDlgCalibrationBase)
    ON_COMMAND(ID_CALIB_READINGS, OnReadings)
    ON_CONTROL(EN_KILLFOCUS, IDC_GAS_O2_MODEL, OnO2KillFocus)
    ON_CONTROL(EN_KILLFOCUS, IDC_GAS_CO2_MODEL, OnCO2KillFocus)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kStartTimer = 7;
// Chart values are whole thousandths, so 9000 is the 9.0 written beside the top of the CO2 chart.
constexpr int kCO2Top = 9000;
// A COLORREF holds blue in its high byte and red in its low one, so 0xDC5C10 is a blue.
constexpr COLORREF kO2Bottom = 0xDC5C10;
constexpr COLORREF kO2Top = 0xFACAAE;
constexpr COLORREF kCO2BottomColour = 0xCFCFCF;
constexpr COLORREF kCO2TopColour = 0x7F7F7F;
// The CO2 controls that the O2-only mode disables.
constexpr int kCO2Controls[] = {IDC_GAS_CO2_MODEL,   IDC_GAS_CO2_SPIN,    IDC_GAS_CO2_READING,
                                IDC_GAS_CO2_COEF,    IDC_GAS_CO2_CHART,   IDC_GAS_CO2_TOP,
                                IDC_GAS_CO2_BOTTOM,  IDC_GAS_CO2_GROUP,   IDC_GAS_CO2_LABEL_MODEL,
                                IDC_GAS_CO2_LABEL_READING, IDC_GAS_CO2_LABEL_COEF};

CString Format(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// A coefficient of exactly 0 stands for none and leaves the field blank; 1.05 shows as "1.0500".
CString CoefText(double coef) { return coef == 0.0 ? CString() : Format("%.4f", coef); }

} // namespace

CDlgGasCalibration::CDlgGasCalibration(CCmdTarget* owner, CWnd* parent)
    : CDlgCalibrationBase(IDD_GAS_CALIBRATION, owner, parent)
{
}

bool CDlgGasCalibration::Accepted(double o2Coef, double co2Coef, BOOL o2Only)
{
    // Both ends are in range. A NaN fails the comparisons and is therefore refused.
    const auto inRange = [](double k) { return k >= kMinCoef && k <= kMaxCoef; };
    return inRange(o2Coef) && (o2Only || inRange(co2Coef));
}

void CDlgGasCalibration::SetCalibration(double o2Coef, double co2Coef, double o2Model, double co2Model)
{
    m_dO2Coef = o2Coef;
    m_dCO2Coef = co2Coef;
    m_dO2Model = o2Model;
    m_dCO2Model = co2Model;
}

void CDlgGasCalibration::GetCalibration(double& o2Coef, double& co2Coef, double& o2Model, double& co2Model) const
{
    o2Coef = m_dO2Coef;
    co2Coef = m_dCO2Coef;
    o2Model = m_dO2Model;
    co2Model = m_dCO2Model;
}

void CDlgGasCalibration::SetO2ModelRange(double minimum, double maximum)
{
    m_dO2Min = minimum;
    m_dO2Max = maximum;
}

void CDlgGasCalibration::SetCO2ModelRange(double minimum, double maximum)
{
    m_dCO2Min = minimum;
    m_dCO2Max = maximum;
}

void CDlgGasCalibration::GetModelGases(double& o2, double& co2) const
{
    o2 = m_dO2Model;
    co2 = m_dCO2Model;
}

void CDlgGasCalibration::SetReadings(double o2, double co2)
{
    // A new pair replaces one not yet shown, so the display can skip readings. The lock keeps the
    // two values from being read half updated.
    std::lock_guard lock(m_pendingLock);
    m_dO2Reading = o2;
    m_dCO2Reading = m_bO2Only ? 0.0 : co2;
}

void CDlgGasCalibration::AddChartPoints(int /*index*/, double o2, double co2)
{
    // Unlike the readings, points queue up until OnReadings takes them, so a late command still
    // draws each of them.
    std::lock_guard lock(m_pendingLock);
    m_pendingPoints.emplace_back(o2, co2);
}

void CDlgGasCalibration::SetCoefficients(double o2, double co2)
{
    // In O2-only mode the CO2 coefficient keeps the value from SetCalibration, and GetCalibration
    // returns it unchanged.
    m_dO2Coef = o2;
    if (!m_bO2Only)
        m_dCO2Coef = co2;
}

void CDlgGasCalibration::OnStep(int step)
{
    if (step == 2)
        SetStatus(IDS_GAS_CALIB_READING_GAS);
}

BOOL CDlgGasCalibration::OnInitDialog()
{
    m_o2Chart.SubclassDlgItem(IDC_GAS_O2_CHART, this);
    m_co2Chart.SubclassDlgItem(IDC_GAS_CO2_CHART, this);
    m_o2Spin.SubclassDlgItem(IDC_GAS_O2_SPIN, this);
    m_co2Spin.SubclassDlgItem(IDC_GAS_CO2_SPIN, this);
    CDlgCalibrationBase::OnInitDialog();
    ShowCoefficients();

    // The higher top makes room for model gases up to 100; otherwise the scale runs from 12 to 22,
    // which becomes 12000 to 22000 for the chart.
    m_dO2Top = m_bO2Only ? 100.0 : 22.0;
    m_dO2Bottom = 12.0;
    for (int id : kCO2Controls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(!m_bO2Only);
    m_o2Spin.SetBuddy(GetDlgItem(IDC_GAS_O2_MODEL));
    m_co2Spin.SetBuddy(GetDlgItem(IDC_GAS_CO2_MODEL));
    m_o2Spin.Init(m_dO2Min, m_dO2Max, 2, m_dO2Model);
    m_co2Spin.Init(m_dCO2Min, m_dCO2Max, 2, m_dCO2Model);
    SetDlgItemText(IDC_GAS_O2_READING, "");
    SetDlgItemText(IDC_GAS_CO2_READING, "");

    m_o2Chart.SetRange(int(m_dO2Top * 1000), kBars, int(m_dO2Bottom * 1000));
    m_o2Chart.SetColours(kO2Bottom, kO2Top);
    m_co2Chart.SetRange(kCO2Top, kBars, 0);
    m_co2Chart.SetColours(kCO2BottomColour, kCO2TopColour);
    SetStatus(IDS_GAS_CALIB_ENTER_PARAMETERS);
    SetDlgItemText(IDC_GAS_O2_TOP, Format("%.1f", m_dO2Top));
    SetDlgItemText(IDC_GAS_O2_BOTTOM, Format("%.1f", m_dO2Bottom));
    SetDlgItemText(IDC_GAS_CO2_TOP, "9.0");
    SetDlgItemText(IDC_GAS_CO2_BOTTOM, "0.0");
    return TRUE;
}

void CDlgGasCalibration::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_GAS_O2_MODEL, m_dO2Model);
    // The owner's range can narrow the fixed limits but not widen them: an owner range of 10 to 25
    // is checked as 12 to 25. The CO2 field works the same way within 2 to 8, and is neither read
    // nor checked in O2-only mode.
    DDV_MinMaxDouble(pDX, m_dO2Model, std::max(m_dO2Min, 12.0), std::min(m_dO2Max, 100.0));
    if (!m_bO2Only) {
        DDX_Text(pDX, IDC_GAS_CO2_MODEL, m_dCO2Model);
        DDV_MinMaxDouble(pDX, m_dCO2Model, std::max(m_dCO2Min, 2.0), std::min(m_dCO2Max, 8.0));
    }
}

void CDlgGasCalibration::ShowCoefficients()
{
    SetDlgItemText(IDC_GAS_O2_COEF, CoefText(m_dO2Coef));
    SetDlgItemText(IDC_GAS_CO2_COEF, CoefText(m_dCO2Coef));
}

void CDlgGasCalibration::ClampField(int edit, CMySpinButtonCtrl& spin, double minimum, double maximum)
{
    CString text;
    GetDlgItemText(edit, text);
    double value = 0.0;
    // Text that is not a number becomes the minimum, and a number outside the range moves to the
    // nearer end: with 12 to 22, "abc" gives 12 and "25" gives 22. The minimum must not exceed the
    // maximum, as std::clamp requires.
    if (!ParseDouble(text, value))
        value = minimum;
    spin.SetPos(std::clamp(value, minimum, maximum), true);
}

void CDlgGasCalibration::OnO2KillFocus() { ClampField(IDC_GAS_O2_MODEL, m_o2Spin, m_dO2Min, m_dO2Max); }

void CDlgGasCalibration::OnCO2KillFocus() { ClampField(IDC_GAS_CO2_MODEL, m_co2Spin, m_dCO2Min, m_dCO2Max); }

void CDlgGasCalibration::OnOK()
{
    // The same button serves more than the start, so the fields are checked only while it carries
    // the start caption. A refused value leaves the dialog as it was, with nothing started.
    if (IsStartCaption()) {
        if (!UpdateData(TRUE))
            return;
        // The level marks the entered model gas on the chart's scale in thousandths: 16.5 becomes
        // 16500.
        m_o2Chart.SetLevel(int(m_dO2Model * 1000));
        if (!m_bO2Only)
            m_co2Chart.SetLevel(int(m_dCO2Model * 1000));
    }
    m_bStarted = TRUE;
    CDlgCalibrationBase::OnOK();
}

void CDlgGasCalibration::OnCancel()
{
    // Once OK has gone through, closing the dialog while nothing runs still sends the owner a
    // stop. During a run this override sends nothing itself and leaves the matter to the base
    // class.
    if (m_bStarted && m_nState != STATE_RUNNING)
        SendToOwner(ID_TEST_STOP);
    CDlgCalibrationBase::OnCancel();
}

void CDlgGasCalibration::EnableInputs(BOOL enable)
{
    for (int id : {IDC_GAS_O2_MODEL, IDC_GAS_O2_SPIN})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    // Enabling the inputs after a run must not bring the CO2 fields back in O2-only mode.
    for (int id : {IDC_GAS_CO2_MODEL, IDC_GAS_CO2_SPIN})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable && !m_bO2Only);
}

void CDlgGasCalibration::OnRunning()
{
    CDlgCalibrationBase::OnRunning();
    SetStatus(IDS_GAS_CALIB_VENTILATION);
    m_o2Chart.Clear();
    m_co2Chart.Clear();
}

void CDlgGasCalibration::OnResult()
{
    CDlgCalibrationBase::OnResult();
    ShowCoefficients();
    // In O2-only mode the CO2 coefficient is the one the owner gave at the start, and not judged.
    ShowOutcome(Accepted(m_dO2Coef, m_dCO2Coef, m_bO2Only));
}

void CDlgGasCalibration::OnReadings()
{
    double o2 = 0.0, co2 = 0.0;
    std::vector<std::pair<double, double>> points;
    {
        // Swapping empties the queue in one short step, and the text and charts are updated after
        // the lock is released, so the worker does not wait for drawing.
        std::lock_guard lock(m_pendingLock);
        o2 = m_dO2Reading;
        co2 = m_dCO2Reading;
        points.swap(m_pendingPoints);
    }
    const CString o2Text = Format("%.2f", o2);
    const CString co2Text = Format("%.2f", co2);
    // Comparing the formatted texts avoids needless repainting: 20.931 and 20.934 both read
    // "20.93", so the second leaves the field alone.
    if (o2Text != m_strO2Shown)
        SetDlgItemText(IDC_GAS_O2_READING, m_strO2Shown = o2Text);
    if (co2Text != m_strCO2Shown)
        SetDlgItemText(IDC_GAS_CO2_READING, m_strCO2Shown = co2Text);
    for (const auto& [pointO2, pointCO2] : points) {
        m_o2Chart.AddValue(int(pointO2 * 1000));
        if (!m_bO2Only)
            m_co2Chart.AddValue(int(pointCO2 * 1000));
    }
}

void CDlgGasCalibration::HoldStart(UINT ms)
{
    EnableStart(FALSE);
    SetTimer(kStartTimer, ms);
}

void CDlgGasCalibration::OnTimer(UINT_PTR id)
{
    if (id != kStartTimer)
        return;
    // The timer would repeat, so its first tick ends it and the hold happens once.
    KillTimer(kStartTimer);
    EnableStart(TRUE);
}
