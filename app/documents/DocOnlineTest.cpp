/*
 * Runs the laboratory test and keeps the load control of the phase data in step with the measuring
 * unit. The start enables the control, zeroes the unit and, if that succeeds, starts the control
 * once the frames to expect are set. By radio the unit is also detached when the test proper
 * begins and reattached at the stop, each time with the packet reading paused.
 */
#include "documents/DocOnlineTest.h"

#include "../../resources/Vamber/resource.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/phases/PhaseData.h"
#include "measure/unit/UnitCommands.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "ui/MessageBox.h"

IMPLEMENT_DYNCREATE(CDocOnlineTest, CDocTorviTest)

BEGIN_MESSAGE_MAP(CDocOnlineTest, CDocTorviTest)
    ON_COMMAND(ID_TEST_TEST_START, OnTestStart)
    ON_COMMAND(ID_TEST_ERGOMETER_CONTROL, OnErgometerControl)
    ON_UPDATE_COMMAND_UI(ID_TEST_ERGOMETER_CONTROL, OnUpdateErgometerControl)
    ON_UPDATE_COMMAND_UI(ID_TEST_PUMPS, OnUpdateDisabled)
END_MESSAGE_MAP()

namespace {
constexpr DWORD RadioStopDelayMs = 150;
} // namespace

CDocOnlineTest::CDocOnlineTest() : CDocTorviTest(g_apszTestKindKeys[TEST_KIND_ONLINE]) {}

void CDocOnlineTest::OnInitialFrameUpdate(CFrameWnd* pFrame)
{
    if (m_bNewDocument)
        SendToMainWindow(ID_MAIN_ONLINE_TOOLBAR);
    CDocTorviTest::OnInitialFrameUpdate(pFrame);
}

BYTE CDocOnlineTest::GetStartCommand() const
{
    const BYTE base = theApp().m_nRadioSystem ? UNIT_CMD_START_RADIO : UNIT_CMD_START_CABLE;
    return BYTE(base + (m_bLongFrames ? 1 : 0));
}

void CDocOnlineTest::StartMeasurement()
{
    CVamberApp& app = theApp();
    StopDevice();
    // By cable the conditions are not sent at all; by radio a failure ends the start before the
    // base class has begun its own.
    if (app.m_nRadioSystem && !SendTestConditions())
        return;
    CDocTorviTest::StartMeasurement();
    if (!m_pPhaseData->EnableControl())
        return;
    // The flag is only raised here, so a value already set stays. GetStartCommand reads it next.
    if (app.m_bVamber_M_ExtPacket)
        m_bLongFrames = 1;
    // The control is already enabled at this point, so a failed zeroing has to stop it again.
    if (m_pErgospirometer->ZeroForTest(TRUE, TRUE, GetStartCommand(), FALSE, TRUE))
        PrepareAcquisition();
    else
        m_pPhaseData->StopControl();
}

void CDocOnlineTest::PrepareAcquisition()
{
    CDocTorviTest::PrepareAcquisition();
    SetExpectedFrameKind(GetStartCommand());
    m_pErgospirometer->SetLongFrame(m_bLongFrames);
    // Comes last, when the frame kind and length are already set.
    m_pPhaseData->StartControl();
}

void CDocOnlineTest::OnTestStart()
{
    CDocTorviTest::OnTestStart();
    if (theApp().m_nRadioSystem) {
        // A line the worker does not give up is as good as a unit that does not answer; the pause
        // has told the user why.
        if (!PausePacketReading()) {
            FinishTest();
            return;
        }
        const BOOL sent = m_pErgospirometer->SendCommand(UNIT_CMD_DETACH, nullptr, nullptr, 0, FALSE);
        // Reading resumes before the result is looked at, so the failure path does not leave it
        // paused.
        ResumePacketReading();
        if (!sent) {
            AfxMessageBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
            FinishTest();
            return;
        }
        // Set only after the detach went through; StopAcquisition reattaches the unit only when it
        // finds this flag.
        m_bRadioTestStarted = 1;
    }
    m_pPhaseData->DeleteRealPhases();
    m_pPhaseData->ResetRun();
}

BOOL CDocOnlineTest::StopAcquisition()
{
    m_bRunning = 0;
    m_pPhaseData->StopControl();
    if (theApp().m_nRadioSystem && m_bRadioTestStarted && m_pErgospirometer) {
        // Without the line the unit stays detached (the pause told the user); the stop goes on.
        if (PausePacketReading()) {
            m_pErgospirometer->SendCommand(UNIT_CMD_REATTACH);
            // The unit gets this time after the reattach before the worker reads the line again.
            Sleep(RadioStopDelayMs);
            ResumePacketReading();
        }
    }
    return CDocTorviTest::StopAcquisition();
}
