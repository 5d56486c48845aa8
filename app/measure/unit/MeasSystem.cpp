/*
 * Opens the measuring card, turns its raw words into time, flow, volume and gas values, and
 * switches valve lines. Open has to succeed before ReadAll: it takes the card, makes unit 0,
 * resets the integration state and zeroes the card. ReadAll then samples the units and hands over
 * to ProcessFrames, which advances their time, converts unit 0 and runs the phase detector. The
 * conversion integrates flow between the previous and the current sample, so it depends on state
 * kept from frame to frame.
 */
#include "measure/unit/MeasSystem.h"

#include "measure/dialogs/DlgZeroing.h"
#include "application/InterfaceCall.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "core/WinStyles.h"
#include "devices/PortControl.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"

#include <cmath>

namespace {

constexpr UINT kPrepareZeroing = 36029;
constexpr UINT kZeroingText = 36127;

// Setup bits of the card's zeroing: record 3 as three output ports (4), and bit 0.
constexpr int kZeroSetup = 5;

constexpr int kOpenAttempts = 3;
constexpr DWORD kOpenRetryPause = 500;
constexpr DWORD kSettlePause = 200;

// Raw flow and gas words count in steps of 1/102.4.
constexpr double kRawStep = 0.009765625;
// Gas words span 20 times their step in percent.
constexpr double kGasScale = 20.0;

// Channels of unit 0, the only unit a system makes.
struct UnitChannels {
    int flow, volume, phaseVolume;
};
// These index the unit's ten values and have to match the places ConvertUnitFrame writes: flow to
// 1, phase volume to 2, volume to 3. Otherwise DetectPhase would work on the wrong quantity.
constexpr UnitChannels kUnit0 = {1, 3, 2};

// Valve lines of AllValvesOff; the optional ones follow.
constexpr int kValveLines[] = {1, 4, 8, 9, 10, 11};
constexpr int kOptionalValveLines[] = {6, 7};

// The commands DoCommand passes on: those Execute performs, CmdStop aside. The unit's zero check
// (3), radio start (11) and memory erase (17) have nothing on the card to do and give 0.
bool IsDoCommand(int command)
{
    // Keep this list in step with the switch in Execute: a command added only there still gives 0
    // through DoCommand.
    for (int c : {CMeasSystem::CmdZeroGas, CMeasSystem::CmdGasCalibration, CMeasSystem::CmdZeroSpiro,
                  CMeasSystem::CmdTestStart, CMeasSystem::CmdStartCable})
        if (c == command)
            return true;
    return false;
}

} // namespace

CMeasSystem::CMeasSystem()
{
    CVamberApp& app = theApp();
    m_dFlowThreshold = app.m_dFlowThreshold;
    m_dVolumeThreshold = app.m_dVolumeThreshold;
    app.m_bGasPumps = FALSE;
}

CMeasSystem::~CMeasSystem()
{
    // The array holds plain pointers, so the units have to be deleted here. Overrides in a derived
    // class are no longer reachable during destruction.
    CMeasSystem::DeleteUnits();
}

void CMeasSystem::AttachPortControl(CPortControl* control)
{
    m_pPortControl.reset(control);
}

void CMeasSystem::DeleteOwned()
{
    m_pOwned.reset();
    m_pPortControl.reset();
}

CMeasUnit* CMeasSystem::GetUnit(int i) const
{
    return i >= 0 && i < GetSize() ? static_cast<CMeasUnit*>(GetAt(i)) : nullptr;
}

void CMeasSystem::DeleteUnits()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetUnit(i);
    RemoveAll();
}

CMeasUnit* CMeasSystem::CreateUnit(int index)
{
    return new CMeasUnit(WORD(index));
}

BOOL CMeasSystem::CreateUnits(int mask, int)
{
    DeleteUnits();
    // The array gets one slot even when bit 0 of the mask is clear, so code walking it has to test
    // GetUnit for null.
    SetSize(1);
    if (mask & 1) {
        CMeasUnit* unit = CreateUnit(0);
        if (!unit)
            return FALSE;
        SetAt(0, unit);
    }
    for (int i = 0; i < GetSize(); ++i) {
        CMeasUnit* unit = GetUnit(i);
        if (!unit || unit->GetIndex() != 0)
            continue;
        unit->SetFlowChannel(kUnit0.flow);
        unit->SetVolumeChannel(kUnit0.volume);
        unit->SetPhaseVolumeChannel(kUnit0.phaseVolume);
        unit->SetFlowThreshold(m_dFlowThreshold);
        unit->SetVolumeThreshold(m_dVolumeThreshold);
    }
    return TRUE;
}

BOOL CMeasSystem::SetupUnits()
{
    CreateUnits(1);
    if (CMeasUnit* unit = GetUnit(0)) {
        unit->SetFlowThreshold(m_dFlowThreshold);
        unit->SetVolumeThreshold(m_dVolumeThreshold);
    }
    return TRUE;
}

BOOL CMeasSystem::InitUnits(int init)
{
    CWaitCursor wait;
    // The integration state goes back together with the units' values. With an old time of 30 s
    // left here, the first frame at 0 s would integrate over -30 s.
    m_dPrevTime = 0.0;
    m_dPrevFlow = 0.0;
    m_wLastWord3 = 0;
    for (int i = 0; i < GetSize(); ++i) {
        CMeasUnit* unit = GetUnit(i);
        if (!unit)
            continue;
        // Reset comes before InitUnit because it clears the port record, which InitUnit fills with
        // a first reading.
        unit->Reset();
        if (!InitUnit(unit, init))
            return FALSE;
    }
    return TRUE;
}

BOOL CMeasSystem::InitUnit(CMeasUnit* unit, int)
{
    KelmComSwitchPort(WORD(unit->GetIndex() + 1));
    return unit->GetIndex() != 0 || unit->ReadPort();
}

BOOL CMeasSystem::AccessCard()
{
    return KelmComAccess(TRUE, TRUE);
}

void CMeasSystem::Close()
{
    KelmComRelease();
}

void CMeasSystem::Release()
{
    Close();
}

BOOL CMeasSystem::OpenAttempt(int)
{
    if (!AccessCard())
        return FALSE;
    // The system always opens its card units with initialisation.
    if (SetupUnits() && InitUnits(1)) {
        Sleep(kSettlePause);
        if (KelmComZero(FALSE, kZeroSetup))
            return TRUE;
    }
    // A failure after the card was taken gives it back, so the next attempt can start from
    // AccessCard again.
    Release();
    return FALSE;
}

BOOL CMeasSystem::Open(int init)
{
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        if (OpenAttempt(init))
            return TRUE;
        if (attempt < kOpenAttempts)
            Sleep(kOpenRetryPause);
    }
    return FALSE;
}

BOOL CMeasSystem::ReadAll()
{
    // One failed unit ends the call before any conversion, so time and volumes stay at the last
    // converted frame.
    for (int i = 0; i < GetSize(); ++i)
        if (CMeasUnit* unit = GetUnit(i); unit && !unit->ReadTimed())
            return FALSE;
    return ProcessFrames();
}

BOOL CMeasSystem::ProcessFrames()
{
    for (int i = 0; i < GetSize(); ++i) {
        CMeasUnit* unit = GetUnit(i);
        if (!unit)
            continue;
        // Word 0 is the interval in ms, or without a performance counter the card's 1/512 s count.
        const double ticks = WORD(unit->GetPort().value[0]);
        // Word 0 is taken as unsigned, so intervals up to 65535 ms count forward; 20 ms adds 0.02
        // s.
        unit->GetValues()[0] += ticks / (unit->HasPerformanceCounter() ? 1000.0 : 512.0);
        if (unit->GetIndex() == 0)
            ConvertUnitFrame(unit);
        // Runs after the conversion because it judges the flow and volume just written; it may
        // still change the flow and phase volume among the unit's values.
        unit->DetectPhase();
    }
    return TRUE;
}

void CMeasSystem::ConvertUnitFrame(CMeasUnit* unit)
{
    const CVamberApp& app = theApp();
    const SHORT* words = unit->GetPort().value;
    double* values = unit->GetValues();
    m_wLastWord3 = words[3];

    const int pressure = app.m_nPressure;
    const double ratio = pressure > 0 ? double(app.m_nPressureCalibSpiro) / pressure : 1.0;

    // The correction takes the flow from ambient to body conditions and applies the calibration of
    // the phase the previous sample was in (its flow sign).
    double correction = 1.0;
    if (!m_nNoCorrection) {
        const double t = app.m_nTemperature;
        // At 20 degrees k is 1.19 - 20 * 0.00452 = 1.0996. A positive previous flow then gives 17
        // * 0.03125 * 0.0996 + 1, about 1.053, and a negative one the full 1.0996, each times its
        // volume coefficient. After zero flow the correction stays 1.
        const double k = app.m_nATPSBTPSCorrection ? 1.19 - t * (0.0037 + 0.000041 * t) : 1.0;
        if (m_dPrevFlow > 0.0)
            correction = ((37.0 - t) * 0.03125 * (k - 1.0) + 1.0) * app.m_dVolumeCoefEx;
        else if (m_dPrevFlow < 0.0)
            correction = app.m_dVolumeCoefIn * k;
    }

    double flow = words[1] * ratio * kRawStep;
    // Small flows are zeroed before integrating, so that noise around zero does not add up to a
    // drifting volume.
    if (std::fabs(flow) < unit->GetFlowThreshold())
        flow = 0.0;
    values[1] = flow;

    const double time = values[0];
    // Trapezoid rule: 0.02 s between flows of 1.0 and 2.0 L/s gives 0.02 * 3.0 * 0.5 = 0.03 L
    // before correction.
    const double dV = (time - m_dPrevTime) * (flow + m_dPrevFlow) * correction * 0.5;
    if (!app.m_nValveSystem) {
        values[2] += dV;
        values[3] += dV;
    } else if (dV >= 0.0) {
        values[2] += dV;
        values[3] += dV;
        // The extreme keeps the finished breath's volume while dV is negative. The first sample
        // with dV of 0 or more sets it to 0, and from the next one it follows the volume again.
        if (m_bVolumeRestart) {
            unit->SetPhaseVolumeExtreme(0.0);
            m_bVolumeRestart = 0;
        } else {
            unit->SetPhaseVolumeExtreme(values[3]);
        }
    } else {
        // The valve turned: the volume of the breath starts again.
        values[2] = 0.0;
        values[3] = 0.0;
        m_bVolumeRestart = 1;
    }

    // A word of 80 with divisor 1 and offset 0 gives 80 / 102.4 * 20 = 15.625 %. SetGasDivisor
    // refuses 0, so no test is needed here, unlike for the CO2 divider from the application.
    values[6] = words[m_nGasChannel] * kRawStep * kGasScale / m_dGasDivisor - m_dGasOffset1;
    const double co2Divider = app.m_dGasCO2Divider;
    values[5] = words[5] * kRawStep * kGasScale / (co2Divider != 0.0 ? co2Divider : 1.0) - m_dGasOffset2;

    // These copies are taken before DetectPhase, so a phase volume it restarts shows in
    // GetPhaseVolume only with the next frame.
    m_dTime = time;
    m_dFlow = flow;
    m_dVolume = values[3];
    m_dPhaseVolume = values[2];
    m_dGas5 = values[5];
    m_dGas6 = values[6];
    m_dPrevTime = time;
    m_dPrevFlow = flow;
}

int CMeasSystem::DoCommand(int command)
{
    if (!IsDoCommand(command))
        return 0;
    CWaitCursor wait;
    return Execute(command, 0, 0, 0, 1);
}

int CMeasSystem::Execute(int command, int, int, int, int)
{
    switch (command) {
    case CmdStop:
        AllValvesOff(FALSE);
        theApp().m_bGasPumps = FALSE;
        return 1;
    case CmdZeroGas:
    case CmdZeroSpiro:
        return KelmComZero(TRUE, kZeroSetup);
    case CmdGasCalibration:
    case CmdTestStart:
    case CmdStartCable:
        return 1;
    default:
        return 0;
    }
}

void CMeasSystem::StopAll()
{
    // Goes straight to Execute because DoCommand turns CmdStop away.
    Execute(CmdStop, 0, 0, 0, 1);
}

BOOL CMeasSystem::ZeroDialog(int command, BOOL dialog)
{
    if (AfxMessageBox(kPrepareZeroing, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    if (!DoCommand(command))
        return FALSE;
    if (dialog) {
        CString text;
        text.LoadString(kZeroingText);
        CWnd* parent = command == CmdZeroGas ? AfxGetMainWnd() : nullptr;
        // A dialog that could not be shown counts as cancelled: the zero points are then unknown.
        const INT_PTR answer = InterfaceCall::Run([&] {
            CDlgZeroing zeroing(0, parent);
            zeroing.SetText(text);
            return zeroing.DoModal();
        });
        if (answer != IDOK) {
            StopAll();
            return FALSE;
        }
        return TRUE;
    }
    CWaitCursor wait;
    Sleep(DWORD(theApp().m_nZeroSpiroTime.load()));
    return TRUE;
}

void CMeasSystem::SendZero()
{
    KelmComSendZero(1);
}

void CMeasSystem::SwitchLines(std::initializer_list<std::pair<int, bool>> lines)
{
    if (!m_pPortControl)
        return;
    // Lines switch one after the other: Line8OnLine9Off turns 8 on before 9 goes off, so both can
    // be on for a moment.
    for (auto [line, on] : lines) {
        if (on)
            m_pPortControl->On(line, CPortControl::kApplyAll);
        else
            m_pPortControl->Off(line, CPortControl::kApplyAll);
    }
}

void CMeasSystem::Line4On() { SwitchLines({{4, true}}); }
void CMeasSystem::Line4Off() { SwitchLines({{4, false}}); }
void CMeasSystem::Line1On() { SwitchLines({{1, true}}); }
void CMeasSystem::Line1Off() { SwitchLines({{1, false}}); }
void CMeasSystem::Line10On() { SwitchLines({{10, true}}); }
void CMeasSystem::Line10Off() { SwitchLines({{10, false}}); }
void CMeasSystem::Line8OnLine9Off() { SwitchLines({{8, true}, {9, false}}); }
void CMeasSystem::Lines8And9Off() { SwitchLines({{8, false}, {9, false}}); }
void CMeasSystem::Line11On() { SwitchLines({{11, true}}); }
void CMeasSystem::Line11Off() { SwitchLines({{11, false}}); }
void CMeasSystem::Line9OnLine8Off() { SwitchLines({{9, true}, {8, false}}); }

void CMeasSystem::AllValvesOff(BOOL optional)
{
    if (!m_pPortControl)
        return;
    for (int line : kValveLines)
        SwitchLines({{line, false}});
    if (optional)
        for (int line : kOptionalValveLines)
            SwitchLines({{line, false}});
}

double CMeasSystem::GetPhaseVolumeExtreme() const
{
    CMeasUnit* unit = GetUnit(0);
    return unit ? unit->GetPhaseVolumeExtreme() : 0.0;
}

BOOL CMeasSystem::ReadStabilValues(double*, double*, double*)
{
    return FALSE;
}

void CMeasSystem::SetRanges(double a, double b, double c)
{
    m_dRanges[0] = a;
    m_dRanges[1] = b;
    m_dRanges[2] = c;
}

void CMeasSystem::SetGasChannel(int index)
{
    if (index >= 0 && index < 16)
        m_nGasChannel = index;
}

void CMeasSystem::SetGasDivisor(double divisor)
{
    if (divisor != 0.0)
        m_dGasDivisor = divisor;
}

void CMeasSystem::ResetUnitVolume()
{
    // GetVolume and GetPhaseVolume keep their old readings until the next frame is converted.
    if (CMeasUnit* unit = GetUnit(0))
        unit->ResetVolume();
}
