/*
 * Collects the calibration parameters, shows the strokes during a run and computes the coefficient
 * at its end. ShowManoeuvreCount and PlotFlow only leave data under m_pendingLock; OnProgress, run
 * by the ID_CALIB_READINGS command, copies it out and updates counter and chart. OnRunning empties
 * that data and scales the chart to the pump volume, with bars in millilitres and the pump volume
 * in litres. OnResult uses the volume last given to SetMeasuredVolume, which therefore has to be
 * called first.
 */
#include "documents/dialogs/DlgVolumeCalibration.h"

#include "../../../resources/Vamber/resource.h"
#include "measure/rows/BreathMap.h"

#include "ui/DataExchange.h"
#include "ui/WmMacros.h"

BEGIN_MESSAGE_MAP(CDlgVolumeCalibration, CDlgCalibrationBase)
    ON_COMMAND(ID_CALIB_READINGS, OnProgress)
END_MESSAGE_MAP()

CDlgVolumeCalibration::CDlgVolumeCalibration(CCmdTarget* owner, CWnd* parent)
    : CDlgCalibrationBase(IDD_VOLUME_CALIBRATION, owner, parent)
{
}

void CDlgVolumeCalibration::SetParameters(int count, int unevenness, double pumpVolume, double coef)
{
    m_nCount = count;
    m_nUnevenness = unevenness;
    m_dPumpVolume = pumpVolume;
    m_dCoef = coef;
}

void CDlgVolumeCalibration::GetParameters(int& count, int& unevenness, double& pumpVolume, double& coef) const
{
    count = m_nCount;
    unevenness = m_nUnevenness;
    pumpVolume = m_dPumpVolume;
    coef = m_dCoef;
}

void CDlgVolumeCalibration::SetPumpVolumeRange(double minimum, double maximum)
{
    // An invalid range is ignored and the previous limits stay in force.
    if (minimum > 0 && minimum <= maximum) {
        m_dPumpMin = minimum;
        m_dPumpMax = maximum;
    }
}

void CDlgVolumeCalibration::SetMeasuredVolume(double volume) { m_dMeasured = volume; }

void CDlgVolumeCalibration::ShowManoeuvreCount(int count)
{
    std::lock_guard lock(m_pendingLock);
    m_nPendingCount = count;
}

void CDlgVolumeCalibration::PlotFlow(const CBreathMap& breaths)
{
    // The list is rebuilt from all breaths on each call, not appended to, so strokes the owner has
    // removed disappear from it too. It is built before the lock is taken, which keeps the locked
    // part down to one move.
    std::vector<int> bars;
    for (int i = 0; i < breaths.GetSize(); ++i) {
        const CSample& breath = *breaths.GetSample(i);
        // The volume is a 16-bit count split over two fields: high 2 and low 10 give 2 * 256 + 10
        // = 522 counts, then converted to whole millilitres.
        const int counts = int(breath.GetField(CSample::VolumeHigh)) * 256 + int(breath.GetField(CSample::VolumeLow));
        bars.push_back(int(counts * CSample::LitresPerCount * 1000));
    }
    std::lock_guard lock(m_pendingLock);
    m_pendingBars = std::move(bars);
}

BOOL CDlgVolumeCalibration::OnInitDialog()
{
    m_chart.SubclassDlgItem(IDC_VOLUME_CHART, this);
    m_countSpin.SubclassDlgItem(IDC_VOLUME_COUNT_SPIN, this);
    m_unevennessSpin.SubclassDlgItem(IDC_VOLUME_UNEVENNESS_SPIN, this);
    m_pumpSpin.SubclassDlgItem(IDC_VOLUME_PUMP_SPIN, this);
    CDlgCalibrationBase::OnInitDialog();
    SetDlgItemText(IDC_VOLUME_COEF, CString());
    // Zero stands for no coefficient, and the field then stays empty.
    if (m_dCoef != 0.0) {
        CString text;
        text.Format("Ex  %.4f", m_dCoef);
        SetDlgItemText(IDC_VOLUME_COEF, text);
    }
    m_countSpin.SetBuddy(GetDlgItem(IDC_VOLUME_COUNT));
    m_unevennessSpin.SetBuddy(GetDlgItem(IDC_VOLUME_UNEVENNESS));
    m_pumpSpin.SetBuddy(GetDlgItem(IDC_VOLUME_PUMP));
    m_countSpin.SetRange32(10, 20);
    m_unevennessSpin.SetRange32(1, 5);
    m_pumpSpin.SetRange32(int(m_dPumpMin), int(m_dPumpMax));
    UpdateData(FALSE);
    // The pump volume shows what its spin holds: whole litres.
    m_pumpSpin.SetPos32(int(m_dPumpVolume));
    // Written by hand because DoDataExchange does not send the pump volume to its field; 2.5 is
    // shown as 2.
    SetDlgItemInt(IDC_VOLUME_PUMP, UINT(int(m_dPumpVolume)));
    m_chart.SetBackColor(RGB(0, 0, 0));
    SetDlgItemText(IDC_VOLUME_STROKES, CString());
    SetStatus(IDS_CALIB_ENTER_PARAMETERS);
    return TRUE;
}

void CDlgVolumeCalibration::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_VOLUME_COUNT, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 10, 20);
    DDX_Text(pDX, IDC_VOLUME_UNEVENNESS, m_nUnevenness);
    DDV_MinMaxInt(pDX, m_nUnevenness, 1, 5);
    // Transferred only when reading. Writing m_dPumpVolume here would replace the whole litres
    // that OnInitDialog puts in the field.
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_VOLUME_PUMP, m_dPumpVolume);
        DDV_MinMaxDouble(pDX, m_dPumpVolume, m_dPumpMin, m_dPumpMax);
    }
}

void CDlgVolumeCalibration::OnOK()
{
    CDlgCalibrationBase::OnOK();
    // Tested after the base class has handled OK, so that the prompt does not cover the status of
    // a running calibration.
    if (m_nState != STATE_RUNNING)
        SetStatus(IDS_CALIB_ENTER_PARAMETERS);
}

void CDlgVolumeCalibration::EnableInputs(BOOL enable)
{
    for (int id : {IDC_VOLUME_COUNT, IDC_VOLUME_COUNT_SPIN, IDC_VOLUME_UNEVENNESS, IDC_VOLUME_UNEVENNESS_SPIN,
                   IDC_VOLUME_PUMP, IDC_VOLUME_PUMP_SPIN})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

void CDlgVolumeCalibration::OnRunning()
{
    CDlgCalibrationBase::OnRunning();
    const double p = m_dPumpVolume;
    // Comes before SetLevel, which is capped at the maximum, and before SetBarGap, whose layout
    // SetRange would discard. A 3 litre pump gives a maximum of 3900 and the line at 3000.
    m_chart.SetRange(int(p * 1300), m_nCount, 0);
    // Green up to 70 % of the pump volume, yellow towards 100 %, red towards 130 %.
    m_chart.SetBand(0, int(p * 700), 0, int(p * 1000), 255);
    // For 3 litres red climbs from 2100 to 3000 and green falls from 3000 to 3900: a stroke of
    // 2550 ml gets red 127 and green 255, one of 3450 ml red 255 and green 128.
    m_chart.SetBand(1, int(p * 1000), 255, int(p * 1300), 0);
    m_chart.SetBand(2, 0, 0, 0, 0);
    m_chart.SetLevel(int(p * 1000));
    // The gap is a fifth of each slot: 10 strokes on 200 pixels give bars of 16 with gaps of 4.
    m_chart.SetBarGap(-5);
    {
        std::lock_guard lock(m_pendingLock);
        // Without this reset, a progress command arriving before the first new stroke would draw
        // the previous run's strokes again.
        m_nPendingCount = 0;
        m_pendingBars.clear();
    }
    SetDlgItemText(IDC_VOLUME_STROKES, m_strCountShown = "0");
    SetStatus(IDS_CALIB_PUMP_CALMLY);
}

void CDlgVolumeCalibration::OnResult()
{
    CDlgCalibrationBase::OnResult();
    // A volume of 0 gives no coefficient, which is refused like any out of range.
    m_dCoef = m_dMeasured > 0.0 ? m_dPumpVolume / m_dMeasured : 0.0;
    CString text;
    if (m_dCoef != 0.0)
        text.Format("Ex  %.4f", m_dCoef);
    SetDlgItemText(IDC_VOLUME_COEF, text);
    // With a 3 litre pump, 2.9 measured gives 1.0345 and is accepted, while 2.4 gives 1.25 and is
    // refused.
    ShowOutcome(m_dCoef >= kMinCoef && m_dCoef <= kMaxCoef);
}

void CDlgVolumeCalibration::OnProgress()
{
    int count = 0;
    std::vector<int> bars;
    {
        // Copied under the lock and shown after it is released, since AddValue repaints at once
        // and the worker should not wait for that.
        std::lock_guard lock(m_pendingLock);
        count = m_nPendingCount;
        bars = m_pendingBars;
    }
    CString text;
    text.Format("%d", count);
    if (text != m_strCountShown)
        SetDlgItemText(IDC_VOLUME_STROKES, m_strCountShown = text);
    // Fewer strokes than bars shown: the document dropped uneven ones, so the chart starts again.
    if (m_chart.GetCount() >= int(bars.size()) && m_chart.GetCount() > 0)
        m_chart.Clear();
    // Adds only the bars not yet shown: with 4 shown and 6 pending, indexes 4 and 5. With 4 shown
    // and 4 pending the chart has just been cleared and all are drawn anew, which also covers
    // strokes that changed while their number did not.
    for (size_t i = size_t(m_chart.GetCount()); i < bars.size(); ++i)
        m_chart.AddValue(bars[i]);
}
