/*
 * Calibrates both gases from the driver's status values and ends each phase by counting packets.
 * StartMeasurement zeroes the unit and enters the ambient phase; after that ReadDeviceStatus
 * refreshes the values for each packet and OnPacket passes them to the step for the current state.
 * The ambient step leaves a zero for each gas, and the model gas step corrects its readings by
 * these and gives the means to Conclude. Both phases share one set of counters and sums, which
 * must be cleared between them. m_bHighO2 selects the dialog set-up, driver settings and stored
 * results.
 */
#include "documents/DocCalibGasBigTorvi.h"

#include "../../resources/Vamber/resource.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgGasCalibration.h"
#include "application/InterfaceCall.h"
#include "application/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocCalibGasBigTorvi, CDocCalibGas)

BEGIN_MESSAGE_MAP(CDocCalibGasBigTorvi, CDocCalibGas)
END_MESSAGE_MAP()

namespace {
constexpr double kAirO2 = 20.9;
} // namespace

// GetStatus fills the document's block and OnPacket indexes it with the driver's constants, so the
// build stops if the two sizes differ.
static_assert(CVamberDoc::kStatusValues == CErgospirometer::kStatusValues);

CDocCalibGasBigTorvi::CDocCalibGasBigTorvi() : CDocCalibGasBigTorvi(g_apszTestKindKeys[TEST_KIND_CALIB_GAS_BIG]) {}

// The request of "Gases (High O2)..." serves the one calibration it opened: a later gas calibration
// is an ordinary one unless it is asked for again.
CDocCalibGasBigTorvi::CDocCalibGasBigTorvi(const char* testKindKey)
    : CDocCalibGas(testKindKey), m_bHighO2(theApp().m_bHighO2Calibration.exchange(FALSE))
{
}

CDlgCalibrationBase* CDocCalibGasBigTorvi::CreateCalibDialog()
{
    if (!m_bHighO2)
        return CDocCalibGas::CreateCalibDialog();
    CVamberApp& app = theApp();
    auto* dialog = new CDlgGasCalibration(this, m_pMainWnd);
    dialog->SetO2Only(TRUE);
    dialog->SetCalibration(app.m_dStabilO2HeadCoef, app.m_dGasCO2Coef, app.m_dStabilO2HeadModelConc,
                           app.m_dGasCO2Model);
    // The range starts just above air: a model of exactly 20.9 % would make the numerator in
    // Conclude zero, and with it the coefficient.
    dialog->SetO2ModelRange(21.0, 100.0);
    dialog->SetCO2ModelRange(3.0, 8.0);
    return dialog;
}

void CDocCalibGasBigTorvi::StartMeasurement()
{
    ResetRun();
    // ResetRun does not clear the zeros; left over, they would shift the readings shown before the
    // new ambient mean exists.
    m_dO2Zero = m_dCO2Zero = 0.0;
    if (!m_pErgospirometer->ZeroForTest(FALSE, FALSE, UNIT_CMD_START_CABLE, FALSE, TRUE)) {
        // As a stop: the calibration ends and its dialog closes.
        m_nGasState = GAS_IDLE;
        PostToDialog(IDCANCEL);
        return;
    }
    // A run that starts in another state, such as GAS_DONE after an earlier one, does not send the
    // mode command again.
    if (m_nGasState == GAS_IDLE) {
        if (!m_pErgospirometer->CheckCommunication(UNIT_CMD_GAS_CALIBRATION))
            return;
        m_nGasState = GAS_MODE;
    }
    Tell(IDS_CALIB_READING_AIR);
    if (IsAbandoned())
        return;
    m_nGasState = GAS_AMBIENT;
    CDocCalib::StartMeasurement();
}

void CDocCalibGasBigTorvi::SendLoadSettings()
{
    if (!m_bHighO2) {
        CDocCalibGas::SendLoadSettings();
        return;
    }
    // The O2 head of the stabilisation set-up: its own coefficient and calibration pressure.
    const CVamberApp& app = theApp();
    // Read once, so that the zero test and the division use the same value. A calibration at 1000
    // and a present pressure of 980 give a ratio of 1.0204; a pressure of 0 gives 1.0, no
    // correction.
    const int pressure = app.m_nPressure;
    const double ratio = pressure != 0 ? app.m_dStabilO2HeadCalibPress / pressure : 1.0;
    m_pErgospirometer->SetGasCorrection(ratio, app.m_dStabilO2HeadCoef, app.m_dGasCO2Coef, 0.0, 0.0, 0.0);
}

void CDocCalibGasBigTorvi::SendErgometerSettings()
{
    if (!m_bHighO2) {
        CDocCalibGas::SendErgometerSettings();
        return;
    }
    m_pErgospirometer->SetAnalyserMode(kAnalyserModeHighO2);
    m_pErgospirometer->SetO2Divider(theApp().m_dGasRiseO2Divider, 0.0);
}

void CDocCalibGasBigTorvi::ReadDeviceStatus() { m_pErgospirometer->GetStatus(m_deviceStatus); }

void CDocCalibGasBigTorvi::OnPacket()
{
    const double o2 = kAirO2 - m_deviceStatus[CErgospirometer::STATUS_O2_DEFICIT] * CSample::GasStep;
    const double co2 = m_deviceStatus[CErgospirometer::STATUS_CO2] * CSample::GasStep;
    switch (m_nGasState) {
    case GAS_MODE:
        m_nPackets = m_nSummed = 0;
        break;
    case GAS_AMBIENT:
        OnAmbientPacket(o2, co2);
        return; // ambient air is not shown
    case GAS_MODEL:
        OnModelGasPacket(o2, co2);
        if (m_nGasState != GAS_MODEL)
            return; // the phase ended: the means are shown
        break;
    default:
        break;
    }
    ShowReadings(o2 + m_dO2Zero, co2 - m_dCO2Zero);
}

void CDocCalibGasBigTorvi::OnAmbientPacket(double o2, double co2)
{
    ++m_nPackets;
    if (m_nPackets <= m_limits.ambientIgnored)
        return;
    if (m_nPackets <= m_limits.ambientEnd) {
        m_dO2Sum += kAirO2 - o2;
        m_dCO2Sum += co2;
        ++m_nSummed;
        return;
    }
    // With the default limits, packets 2001 to 9000 make the mean and packet 9001 only ends the
    // phase. A mean deficit of 0.05 % is later added to O2, so 20.85 reads 20.9; a mean CO2 of
    // 0.04 % is subtracted.
    m_dO2Zero = m_nSummed ? m_dO2Sum / m_nSummed : 0.0;
    m_dCO2Zero = m_nSummed ? m_dCO2Sum / m_nSummed : 0.0;
    Tell(IDS_CALIB_CONNECT_TUBE);
    Tell(IDS_CALIB_READING_MODEL_GAS);
    // The model gases are read after the user has answered both messages, on the interface thread,
    // and before GAS_MODEL is set, as Conclude divides by readings of that phase.
    InterfaceCall::Run([this] {
        if (CDlgGasCalibration* dialog = GasDialog()) {
            dialog->GetModelGases(m_dO2Model, m_dCO2Model);
            dialog->OnStep(2);
        }
        return INT_PTR(0);
    });
    m_nGasState = GAS_MODEL;
    m_nPackets = m_nSummed = 0;
    m_dO2Sum = m_dCO2Sum = 0.0;
}

void CDocCalibGasBigTorvi::OnModelGasPacket(double o2, double co2)
{
    const double o2Corrected = o2 + m_dO2Zero;
    const double co2Corrected = co2 - m_dCO2Zero;
    // Tested before the count goes up, so the first packet gives a point at 0 and the next comes
    // at 570.
    if (m_nPackets % kChartEvery == 0)
        if (CDlgGasCalibration* dialog = GasDialog())
            dialog->AddChartPoints(m_nPackets, o2Corrected, co2Corrected);
    ++m_nPackets;
    if (m_nPackets > m_limits.modelSettling) {
        m_dO2Sum += o2Corrected;
        m_dCO2Sum += co2Corrected;
        ++m_nSummed;
    }
    // The packet that passes modelEnd is already in the sums. In the high-O2 variant the CO2 mean
    // is shown but cannot fail the run.
    if (m_nPackets > m_limits.modelEnd)
        Conclude(m_nSummed ? m_dO2Sum / m_nSummed : kAirO2, m_nSummed ? m_dCO2Sum / m_nSummed : 0.0, m_bHighO2);
}

void CDocCalibGasBigTorvi::TakeCalibrationResults()
{
    if (!m_bHighO2) {
        CDocCalibGas::TakeCalibrationResults();
        return;
    }
    // The CO2 coefficient and model are not calibrated here and stay as they are.
    double o2Coef = 0, co2Coef = 0, o2Model = 0, co2Model = 0;
    if (!GetDialogCalibration(o2Coef, co2Coef, o2Model, co2Model))
        return;
    CVamberApp& app = theApp();
    app.m_dStabilO2HeadCoef = o2Coef;
    app.m_dStabilO2HeadModelConc = o2Model;
    // SendLoadSettings divides this pressure by the current one, so it has to be stored together
    // with its coefficient.
    app.m_dStabilO2HeadCalibPress = double(app.m_nPressure.load());
    app.m_dateStabilO2HeadCalib = COleDateTime::GetCurrentTime();
}
