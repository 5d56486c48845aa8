// A test with ECG run whole: the program started as its entry starts it, the measuring unit
// simulated, the ECG system's event broker played by its stand-in, and the real Quenor bridge
// between them, started by "Test with ECG". The ECG program's recording ends the control phase,
// its heart rates and loads go into the rows and its stages become real phases, and its stop ends
// the test and the bridge.
#include "EcgSystemStandIn.h"
#include "SimulatedShellTest.h"

#include "BridgeMessages.h"
#include "documents/DocTorviTest.h"
#include "measure/phases/Phase.h"
#include "measure/rows/Record.h"
#include "ui/UiHooks.h"

#include "../../../resources/Vamber/resource.h"

namespace {

constexpr int kAppEcgSystem = 0x8;

class EcgTestRunTest : public SimulatedShellTest {
protected:
    void Configure(CVamberApp& app) override
    {
        app.m_nAplicationType = kAppEcgSystem;
        // The heart rate comes from outside the unit: here from the ECG system.
        app.m_nReadVentraInternal = 0;
    }

    // The newest row's value of 'param', -1 without rows.
    double LastRow(CVamberDoc& doc, int param)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const int rows = doc.m_pFullBreathMap->GetSize();
        return rows > 0 ? (*doc.m_pFullBreathMap->GetRecord(rows - 1))[param] : -1;
    }
    std::vector<std::pair<std::string, int>> RealPhases(CDocTorviTest& doc)
    {
        std::vector<std::pair<std::string, int>> phases;
        for (const CPhase& phase : doc.m_pPhaseData->GetRealPhases())
            phases.emplace_back(phase.m_strName.GetString(), phase.m_nStartLoad);
        return phases;
    }

    // The ECG program running, "Test with ECG" (the patient to Kestrow, Quenor started and
    // connected, a laboratory test), the acquisition started by the technician, and the control
    // phase ended by the ECG program's recording (the script's first step); null when any failed.
    CDocTorviTest* StartTestWithEcg(CEcgSystemStandIn& ecg)
    {
        // Each way it can fail says which step did not come.
        const auto failed = [this](const char* step) -> CDocTorviTest* {
            ADD_FAILURE() << step << "; " << m_boxes.LastText().GetString();
            return nullptr;
        };
        if (!ecg.Start())
            return failed("the ECG system's stand-ins did not start");
        Click(ID_TEST_WITH_ECG);
        EXPECT_TRUE(m_boxes.Boxes().empty()) << m_boxes.LastText().GetString();
        auto* doc = dynamic_cast<CDocTorviTest*>(Frame()->GetActiveDocument());
        if (!ecg.WaitForQuenor())
            return failed("Quenor did not start");
        if (!doc || !App().m_bEcgTest)
            return failed("no test with ECG");
        Click(ID_TEST_START);
        if (!doc->m_bRunning)
            return failed("the test did not start");
        if (!UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; }))
            return failed("no rows for 30 s");
        EXPECT_TRUE(App().m_nState & VS_CONTROL_PHASE);
        ecg.GoOn();
        if (!UiPump::RunUntil([&] { return !(App().m_nState & VS_CONTROL_PHASE); }))
            return failed("the control phase did not end");
        EXPECT_TRUE(App().m_nState & VS_ACQUISITION);
        return doc;
    }

};

TEST_F(EcgTestRunTest, TheEcgRecordingStartsTheTestFeedsItsRowsAndStopsIt)
{
    CEcgSystemStandIn ecg(m_dir.file("drive_c/KELM"), m_dir.file("ecg"),
                          {"wait", "start 1 Bruce", "wait", "hr 123 0", "load 50 0", "wait", "hr 141 0",
                           "load 100 0", "bp 150/85", "wait", "stop"});
    CDocTorviTest* doc = StartTestWithEcg(ecg);
    ASSERT_NE(doc, nullptr);
    const size_t boxes = m_boxes.Boxes().size(); // the start's notices

    // The recording's text names the programme; its heart rate and load reach the rows.
    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil(
        [&] { return LastRow(*doc, CRecord::HR) == 123 && LastRow(*doc, CRecord::WATT) == 50; },
        std::chrono::seconds(90)))
        << LastRow(*doc, CRecord::HR) << " 1/min, " << LastRow(*doc, CRecord::WATT) << " W";
    EXPECT_EQ(doc->m_pPhaseData->GetProgramName(), CString("Bruce"));
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(0), CString("Bruce"));
    EXPECT_EQ(App().m_nLoadType, 1) << "a recording in ergometer mode";
    // The first load closed the stage the recording opened.
    EXPECT_EQ(RealPhases(*doc), (std::vector<std::pair<std::string, int>>{{"Phase nr 1", 0}}));

    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil(
        [&] { return LastRow(*doc, CRecord::HR) == 141 && LastRow(*doc, CRecord::WATT) == 100; },
        std::chrono::seconds(90)))
        << LastRow(*doc, CRecord::HR) << " 1/min, " << LastRow(*doc, CRecord::WATT) << " W";
    EXPECT_EQ(RealPhases(*doc), (std::vector<std::pair<std::string, int>>{{"Phase nr 1", 0}, {"Phase nr 2", 50}}));

    // The recording stops: so do the test and the bridge.
    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }))
        << "the test was not stopped";
    EXPECT_TRUE(App().m_nState & VS_RESULTS);
    EXPECT_FALSE(App().m_bEcgTest);
    ASSERT_TRUE(ecg.WaitForEnd());
    // Every event was sent, and Quenor withdrew (the broker may hear that while its last send waits).
    EXPECT_TRUE(ecg.Logged("sent 7") && ecg.Logged("unadvise")) << testing::PrintToString(ecg.Log());
    EXPECT_FALSE(CMainFrame::IsQuenorRunning());
    EXPECT_EQ(m_boxes.Boxes().size(), boxes) << m_boxes.LastText().GetString();
}

// The technician stops the test while the ECG program still records: the test ends as the
// recording's stop would end it, and so does the bridge, which withdraws from the broker.
TEST_F(EcgTestRunTest, TheTechniciansStopEndsTheBridgeWhileTheEcgRecords)
{
    CEcgSystemStandIn ecg(m_dir.file("drive_c/KELM"), m_dir.file("ecg"),
                          {"wait", "start 1 Ramp", "wait", "hr 100 0", "load 75 0"});
    CDocTorviTest* doc = StartTestWithEcg(ecg);
    ASSERT_NE(doc, nullptr);
    const size_t boxes = m_boxes.Boxes().size(); // the start's notices
    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRow(*doc, CRecord::WATT) == 75; }, std::chrono::seconds(90)));

    Click(ID_TEST_STOP);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    EXPECT_TRUE(App().m_nState & VS_RESULTS);
    EXPECT_FALSE(App().m_bEcgTest);
    ASSERT_TRUE(ecg.WaitForEnd()) << "Quenor was left running";
    EXPECT_TRUE(ecg.Logged("sent 3") && ecg.Logged("unadvise")) << testing::PrintToString(ecg.Log());
    EXPECT_EQ(m_boxes.Boxes().size(), boxes) << m_boxes.LastText().GetString();
}

} // namespace

