/*
 * Runs a test whose phase control drives the load along with the breath measurement. Starting goes
 * through the base class, enables the phase control, sends the load and ergometer settings and
 * then zeroes the unit; only a successful zeroing leads on to the acquisition set-up. One flag,
 * m_bLongFrames, decides both the start command and the frames expected back. Stopping ends the
 * control before the base class stops the acquisition.
 */
#include "documents/DocBigTorviTest.h"

#include "../../resources/Vamber/resource.h"
#include "measure/rows/ChartOnLineData.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/unit/UnitCommands.h"
#include "application/VamberApp.h"
#include "documents/ChartPane.h"
#include "ui/View.h"

IMPLEMENT_DYNCREATE(CDocBigTorviTest, CDocTorviTest)

BEGIN_MESSAGE_MAP(CDocBigTorviTest, CDocTorviTest)
    ON_COMMAND(ID_TEST_TEST_START, OnTestStart)
    ON_COMMAND(ID_TEST_ERGOMETER_CONTROL, OnErgometerControl)
    ON_UPDATE_COMMAND_UI(ID_TEST_ERGOMETER_CONTROL, OnUpdateErgometerControl)
    ON_UPDATE_COMMAND_UI(ID_TEST_PUMPS, OnUpdateDisabled)
END_MESSAGE_MAP()

CDocBigTorviTest::CDocBigTorviTest() : CDocBigTorviTest(g_apszTestKindKeys[TEST_KIND_BIG]) {}

CDocBigTorviTest::CDocBigTorviTest(const char* testKindKey) : CDocTorviTest(testKindKey) {}

void CDocBigTorviTest::OnInitialFrameUpdate(CFrameWnd* pFrame)
{
    if (m_bNewDocument)
        SendToMainWindow(ID_MAIN_BIG_TOOLBAR);
    CDocTorviTest::OnInitialFrameUpdate(pFrame);
}

void CDocBigTorviTest::StartMeasurement()
{
    CDocTorviTest::StartMeasurement();
    if (!m_pPhaseData->EnableControl())
        return;
    SendLoadSettings();
    SendErgometerSettings();
    // The big-ergometer set-up ignores "m_bVamber_M_ExtPacket": short frames unless the test itself
    // needs the end-tidal CO2 of the long ones.
    if (m_pErgospirometer->ZeroForTest(TRUE, TRUE, GetStartCommand(), FALSE, TRUE)) {
        PrepareAcquisition();
        return;
    }
    // A failed zeroing takes back the running flag and the control enabled above.
    m_bRunning = 0;
    m_pPhaseData->StopControl();
}

BYTE CDocBigTorviTest::GetStartCommand() const
{
    return m_bLongFrames ? UNIT_CMD_START_CABLE_LONG : UNIT_CMD_START_CABLE;
}

void CDocBigTorviTest::PrepareAcquisition()
{
    CDocTorviTest::PrepareAcquisition();
    SetExpectedFrameKind(GetStartCommand());
    m_pErgospirometer->SetLongFrame(m_bLongFrames);
    CVamberApp& app = theApp();
    // Pairs of A and B per gas value, so FetO2 has its A at index 4 and its B at 5.
    const double correction[8] = {app.m_dA_FeO2, app.m_dB_FeO2, app.m_dA_FeCO2, app.m_dB_FeCO2,
                                  app.m_dA_FetO2, app.m_dB_FetO2, app.m_dA_FetCO2, app.m_dB_FetCO2};
    m_pFullBreathMap->SetGasCorrection(correction);
    m_pFullBreathMap->m_dwValveSystem = DWORD(app.m_nValveSystem);
    app.m_nState |= VS_BIG_ACQUISITION;
    // Started last, once the frame kind, gas correction and valve system are set.
    m_pPhaseData->StartControl();
}

BOOL CDocBigTorviTest::StopAcquisition()
{
    m_bRunning = 0;
    m_pPhaseData->StopControl();
    theApp().m_nState &= ~VS_BIG_ACQUISITION;
    return CDocTorviTest::StopAcquisition();
}

void CDocBigTorviTest::OnTestStart()
{
    {
        // The lock covers the deletion alone and is released before the redraw requests and the
        // base class's start.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_pFullBreathMap->GetChartOnLineData().DeleteAll();
    }
    // Views that are not charts fail the cast and are skipped.
    for (CView* view : GetViews())
        if (auto* chart = dynamic_cast<CChartPane*>(view))
            chart->RequestFullRedraw();
    CDocTorviTest::OnTestStart();
}
