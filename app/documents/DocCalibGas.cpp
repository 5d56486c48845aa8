#include "documents/DocCalibGas.h"

#include "../../resources/Vamber/resource.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgGasCalibration.h"
#include "application/InterfaceCall.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <cmath>

IMPLEMENT_DYNCREATE(CDocCalibGas, CDocCalib)

BEGIN_MESSAGE_MAP(CDocCalibGas, CDocCalib)
END_MESSAGE_MAP()

namespace {
constexpr double kAirO2 = 20.9;
constexpr DWORD kFrameTimeoutMs = 100;
constexpr DWORD kRetryWaitMs = 500;
constexpr UINT kStartHoldMs = 4000;
} // namespace

CDocCalibGas::CDocCalibGas() : CDocCalibGas(g_apszTestKindKeys[TEST_KIND_CALIB_GAS]) {}

CDocCalibGas::CDocCalibGas(const char* testKindKey) : CDocCalib(testKindKey) {}

CDlgGasCalibration* CDocCalibGas::GasDialog() const { return static_cast<CDlgGasCalibration*>(GetCalibDialog()); }

CDlgCalibrationBase* CDocCalibGas::CreateCalibDialog()
{
    CVamberApp& app = theApp();
    auto* dialog = new CDlgGasCalibration(this, m_pMainWnd);
    dialog->SetCalibration(app.m_dGasO2Coef, app.m_dGasCO2Coef, app.m_dGasO2Model, app.m_dGasCO2Model);
    dialog->SetO2ModelRange(10.0, 21.0);
    dialog->SetCO2ModelRange(3.0, 8.0);
    return dialog;
}

void CDocCalibGas::ModelGasBytes(double o2Model, double co2Model, BYTE bytes[4])
{
    const int c = int(co2Model * 20);
    const int o = int((kAirO2 - o2Model) * 20 + 0.5);
    bytes[0] = BYTE(c >> 8);
    bytes[1] = BYTE(c);
    bytes[2] = BYTE(o >> 8);
    bytes[3] = BYTE(o);
}

void CDocCalibGas::CoefficientBytes(double o2Coef, double co2Coef, BYTE bytes[4])
{
    const int o = int(o2Coef * 100);
    const int c = int(co2Coef * 100);
    bytes[0] = BYTE(o >> 8);
    bytes[1] = BYTE(o);
    bytes[2] = BYTE(c >> 8);
    bytes[3] = BYTE(c);
}

void CDocCalibGas::Tell(UINT id)
{
    InterfaceCall::Run([id]() -> INT_PTR { return MsgBox(id, MB_OK | MB_ICONINFORMATION); });
}

void CDocCalibGas::ResetRun()
{
    // Each run starts from nothing: a failed one leaves nothing to save.
    m_bFinished = 0;
    m_dO2Coef = m_dCO2Coef = 0.0;
    m_nPackets = m_nSummed = 0;
    m_dO2Sum = m_dCO2Sum = 0.0;
}

void CDocCalibGas::StartMeasurement()
{
    ResetRun();
    if (m_nGasState == GAS_IDLE) {
        if (!m_pErgospirometer->CheckCommunication(UNIT_CMD_GAS_CALIBRATION))
            return;
        m_nGasState = GAS_MODE;
    }
    Tell(IDS_CALIB_READING_AIR);
    if (IsAbandoned() || !m_pErgospirometer->CheckCommunication(UNIT_CMD_ZERO_GAS))
        return;
    m_nGasState = GAS_AMBIENT;
    CDocCalib::StartMeasurement();
    if (CDlgGasCalibration* dialog = GasDialog())
        dialog->HoldStart(kStartHoldMs);
}

BOOL CDocCalibGas::ReadDevicePacket()
{
    // The per-packet step talks to the unit and may ask the user: it runs without the shared lock,
    // which guards only the packet that the interface thread may read.
    CSample packet;
    if (!m_pErgospirometer->ReadFrame(&packet, kFrameTimeoutMs, TRUE, FALSE))
        return FALSE;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_sample = packet;
    }
    ReadDeviceStatus();
    OnPacket();
    return TRUE;
}

double CDocCalibGas::PacketO2() const
{
    return kAirO2 - (256 * m_sample.GetField(11) + m_sample.GetField(12)) * CSample::GasStep;
}

double CDocCalibGas::PacketCO2() const { return (256 * m_sample.GetField(9) + m_sample.GetField(10)) * CSample::GasStep; }

void CDocCalibGas::ShowReadings(double o2, double co2)
{
    if (CDlgGasCalibration* dialog = GasDialog())
        dialog->SetReadings(o2, co2);
    PostToDialog(ID_CALIB_READINGS);
}

void CDocCalibGas::OnPacket()
{
    const double o2 = PacketO2();
    const double co2 = PacketCO2();
    const bool phaseEnd = BYTE(m_sample.GetField(8)) == UNIT_PHASE_END;
    switch (m_nGasState) {
    case GAS_AMBIENT:
        if (phaseEnd && SendModelGases()) {
            m_nPackets = m_nSummed = 0;
            m_dO2Sum = m_dCO2Sum = 0.0;
        }
        return; // ambient air is not shown
    case GAS_MODEL:
        if (phaseEnd) {
            Conclude(m_nSummed ? m_dO2Sum / m_nSummed : kAirO2, m_nSummed ? m_dCO2Sum / m_nSummed : 0.0, false);
            return;
        }
        if (CDlgGasCalibration* dialog = GasDialog())
            dialog->AddChartPoints(m_nPackets, o2, co2);
        ++m_nPackets;
        // From the 17th packet on, every second one.
        if (m_nPackets % 2 == 1 && m_nPackets - 1 > kSettlingPackets) {
            m_dO2Sum += o2;
            m_dCO2Sum += co2;
            ++m_nSummed;
        }
        break;
    default:
        break;
    }
    ShowReadings(o2, co2);
}

void CDocCalibGas::Conclude(double meanO2, double meanCO2, bool o2Only)
{
    ShowReadings(meanO2, meanCO2);
    // No summed packet, no O2 deficit or no CO2 read: no coefficient, and the run fails. A model
    // gas richer than air (high-O2) reads an O2 excess: both differences are negative then, and a
    // reading on the wrong side of air gives a negative coefficient, which fails too.
    const double o2Reading = kAirO2 - meanO2;
    const double o2Coef = std::abs(o2Reading) > 1e-9 ? (kAirO2 - m_dO2Model) / o2Reading : 0.0;
    const double co2Coef = meanCO2 > 0.0 ? m_dCO2Model / meanCO2 : 0.0;
    const auto inRange = [](double k) { return k >= kMinCoef && k <= kMaxCoef; };
    // Coefficients out of range are not kept: the dialog shows those of the document, 0 after a
    // start.
    if (inRange(o2Coef) && (o2Only || inRange(co2Coef))) {
        m_dO2Coef = o2Coef;
        if (!o2Only)
            m_dCO2Coef = co2Coef;
        m_bValid = 1;
    }
    m_bFinished = 1;
    m_nGasState = GAS_DONE;
    FinishTest();
}

BOOL CDocCalibGas::SendModelGases()
{
    Tell(IDS_CALIB_READING_MODEL_GAS);
    if (CDlgGasCalibration* dialog = GasDialog())
        dialog->GetModelGases(m_dO2Model, m_dCO2Model);
    BYTE bytes[4];
    ModelGasBytes(m_dO2Model, m_dCO2Model, bytes);
    // The unit echoes the low bytes of the gases it took. A unit that keeps echoing other gases
    // would read the cylinder against values it was not given: the run fails as one that never
    // answers does, rather than computing coefficients from them.
    for (int attempt = 1;; ++attempt) {
        CSample reply;
        const BOOL answered = m_pErgospirometer->SendCommand(UNIT_CMD_MODEL_GASES, &reply, bytes, 4);
        if (answered && BYTE(reply.GetField(10)) == bytes[1] && BYTE(reply.GetField(12)) == bytes[3])
            break;
        if (attempt == kModelGasTries) {
            Tell(IDS_CALIB_MODEL_GAS_ACK_WRONG);
            FinishTest();
            return FALSE;
        }
        if (!answered) {
            Sleep(kRetryWaitMs);
            m_pErgospirometer->Purge();
        }
    }
    m_nGasState = GAS_MODEL;
    InterfaceCall::Run([this] {
        if (CDlgGasCalibration* dialog = GasDialog())
            dialog->OnStep(2);
        return INT_PTR(0);
    });
    return TRUE;
}

void CDocCalibGas::OnTestStop()
{
    m_nGasState = GAS_IDLE;
    CDocCalib::OnTestStop();
    if (!m_bFinished)
        PostToDialog(IDCANCEL);
}

void CDocCalibGas::SaveTestResult()
{
    MessageBeep(MB_OK);
    if (CDlgGasCalibration* dialog = GasDialog()) {
        dialog->SetCoefficients(m_dO2Coef, m_dCO2Coef);
        // A passed run waits for Save (or Close) before another may start; a failed one may be
        // run again at once.
        dialog->EnableStart(!m_bValid);
    }
    SendToDialog(ID_CALIB_RESULT);
}

BOOL CDocCalibGas::GetDialogCalibration(double& o2Coef, double& co2Coef, double& o2Model, double& co2Model) const
{
    CDlgGasCalibration* dialog = GasDialog();
    if (!dialog)
        return FALSE;
    dialog->GetCalibration(o2Coef, co2Coef, o2Model, co2Model);
    return TRUE;
}

void CDocCalibGas::TakeCalibrationResults()
{
    double o2Coef = 0, co2Coef = 0, o2Model = 0, co2Model = 0;
    if (!GetDialogCalibration(o2Coef, co2Coef, o2Model, co2Model))
        return;
    CVamberApp& app = theApp();
    app.m_dGasO2Coef = o2Coef;
    app.m_dGasCO2Coef = co2Coef;
    app.m_dGasO2Model = o2Model;
    app.m_dGasCO2Model = co2Model;
    app.m_nPressureCalibGas = app.m_nPressure.load();
    app.m_dateCalibGas = COleDateTime::GetCurrentTime();
}

BOOL CDocCalibGas::StoreCalibration()
{
    if (!m_bValid)
        return FALSE;
    CVamberApp& app = theApp();
    UnitCommand coefficients{UNIT_CMD_GAS_COEFFICIENTS, {}, 4};
    CoefficientBytes(app.m_dGasO2Coef, app.m_dGasCO2Coef, coefficients.params);
    return SendToUnit({coefficients, UnitCommand{UNIT_CMD_STOP, {}, 0}, DateCommand(app.m_dateCalibGas),
                       TimeCommand(UNIT_CMD_GAS_CALIB_TIME, app.m_dateCalibGas)});
}
