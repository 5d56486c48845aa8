/*
 * Calibrates the volume measurement with strokes of a pump whose volume the user entered.
 * StartMeasurement takes the parameters from the dialog and limits which breaths count; OnPacket
 * then drops uneven strokes from the breath map until enough are left, and keeps their mean.
 * SaveTestResult gives that mean to the dialog and judges the coefficient it returns.
 * TakeCalibrationResults must run before StoreCalibration, which sends the application's values to
 * the unit.
 */
#include "documents/DocCalibSpiro.h"

#include "../../resources/Vamber/resource.h"
#include "measure/rows/BreathMap.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/NoValue.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgVolumeCalibration.h"
#include "application/VamberApp.h"

#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"

IMPLEMENT_DYNCREATE(CDocCalibSpiro, CDocCalib)

BEGIN_MESSAGE_MAP(CDocCalibSpiro, CDocCalib)
END_MESSAGE_MAP()

CDocCalibSpiro::CDocCalibSpiro() : CDocCalib(g_apszTestKindKeys[TEST_KIND_CALIB_SPIRO]) { m_bBreathDetection = 1; }

CDlgVolumeCalibration* CDocCalibSpiro::VolumeDialog() const
{
    // The cast holds because CreateCalibDialog makes this type; null stays null, so callers test
    // the result.
    return static_cast<CDlgVolumeCalibration*>(GetCalibDialog());
}

CDlgCalibrationBase* CDocCalibSpiro::CreateCalibDialog()
{
    CVamberApp& app = theApp();
    auto* dialog = new CDlgVolumeCalibration(this, m_pMainWnd);
    dialog->SetParameters(app.m_nCalmBreathCount, app.m_nCalmBreathUnevenness, app.m_dVolumePump,
                          app.m_dVolumeCoefEx);
    dialog->SetPumpVolumeRange(1.0, 5.0);
    return dialog;
}

void CDocCalibSpiro::StartMeasurement()
{
    m_nKept = 0;
    if (!m_pErgospirometer->ZeroForTest(TRUE, FALSE, UNIT_CMD_START_CABLE, FALSE, FALSE) || IsAbandoned())
        return;
    m_pErgospirometer->SetAnalyserMode(6);
    int count = 0;
    double coef = 0.0;
    if (CDlgVolumeCalibration* dialog = VolumeDialog())
        dialog->GetParameters(count, m_nUnevenness, m_dPumpVolume, coef);
    CBreathCriteria criteria = m_pBreathMap->GetCriteria();
    // The window follows the pump: 3.0 gives 0.6 to 6.0. The dialog's parameters must therefore be
    // read first.
    criteria.volume = {0.2 * m_dPumpVolume, 2.0 * m_dPumpVolume};
    criteria.o2 = criteria.co2 = criteria.heartRate = {NO_VALUE, NO_VALUE};
    criteria.kind = UNIT_CMD_START_CABLE;
    m_pBreathMap->SetCriteria(criteria);
    m_nMeanVolumeBreaths = count;
    CDocCalib::StartMeasurement();
}

void CDocCalibSpiro::OnPacket()
{
    const int size = m_pBreathMap->GetSize();
    if (size == 0)
        return;
    // Taken once, before any removal, so an outlier still weighs on this pass. Volumes 3.0, 3.0
    // and 2.4 give 2.8; if 2.4 is dropped, the next packet compares with 3.0.
    const double mean = m_pBreathMap->GetMeanVolume(size);
    // Every stroke is checked against the mean of all (a removal does not skip the next one).
    for (int i = 0; i < m_pBreathMap->GetSize();) {
        if (m_pBreathMap->IsVolumeNear(mean, m_nUnevenness, i))
            ++i;
        else
            m_pBreathMap->DeleteAt(i);
    }
    m_nKept = m_pBreathMap->GetSize();
    const double last = m_nKept > 0 ? m_pBreathMap->GetSample(m_nKept - 1)->GetVolume() : 0.0;
    ShowProgress(TRUE, m_nKept, mean, last);
    // Without a dialog the wanted count stays 0, and the second test keeps such a run from
    // finishing on an empty map.
    if (m_nKept >= m_nMeanVolumeBreaths && m_nMeanVolumeBreaths > 0) {
        // The result is the mean of the steady strokes kept.
        m_dMeanExpVolume = m_pBreathMap->GetMeanVolume(m_nMeanVolumeBreaths);
        // The strokes go only after their mean has been taken.
        m_pBreathMap->DeleteAll();
        FinishTest();
    }
}

void CDocCalibSpiro::ShowProgress(BOOL, int count, double, double)
{
    // The mean and last volume passed in are not used; the dialog gets the count and the map
    // itself before the posted command announces them.
    if (CDlgVolumeCalibration* dialog = VolumeDialog()) {
        dialog->ShowManoeuvreCount(count);
        dialog->PlotFlow(*m_pBreathMap);
    }
    PostToDialog(ID_CALIB_READINGS);
}

void CDocCalibSpiro::SaveTestResult()
{
    CWaitCursor wait;
    MessageBeep(MB_OK);
    CDlgVolumeCalibration* dialog = VolumeDialog();
    if (!dialog)
        return;
    dialog->SetMeasuredVolume(m_dMeanExpVolume);
    SendToDialog(ID_CALIB_RESULT);
    // Read back only after the dialog has the measured volume. Both limits count as passed, and
    // without a dialog m_bValid is left unchanged.
    const double coef = dialog->GetCoefficient();
    m_bValid = coef >= CDlgVolumeCalibration::kMinCoef && coef <= CDlgVolumeCalibration::kMaxCoef;
}

void CDocCalibSpiro::TakeCalibrationResults()
{
    CDlgVolumeCalibration* dialog = VolumeDialog();
    if (!dialog)
        return;
    CVamberApp& app = theApp();
    int count = 0, unevenness = 0;
    double pump = 0.0, coef = 0.0;
    // The count, unevenness and pump volume are kept too, as CreateCalibDialog offers them again
    // next time.
    dialog->GetParameters(count, unevenness, pump, coef);
    app.m_nCalmBreathCount = count;
    app.m_nCalmBreathUnevenness = unevenness;
    app.m_dVolumePump = pump;
    app.m_dVolumeCoefEx = coef;
    app.m_nPressureCalibSpiro = app.m_nPressure.load();
    app.m_dateCalibSpiro = COleDateTime::GetCurrentTime();
}

BOOL CDocCalibSpiro::StoreCalibration()
{
    if (!m_bValid)
        return FALSE;
    CVamberApp& app = theApp();
    // Hundredths, truncated, high byte first: 1.057 becomes 105 and is sent as 0, 105.
    const int k = int(app.m_dVolumeCoefEx * 100);
    const UnitCommand coefficient{UNIT_CMD_VOLUME_COEFFICIENT, {0, 0, BYTE(k >> 8), BYTE(k)}, 4};
    return SendToUnit({coefficient, DateCommand(app.m_dateCalibSpiro),
                       TimeCommand(UNIT_CMD_VOLUME_CALIB_TIME, app.m_dateCalibSpiro)});
}
