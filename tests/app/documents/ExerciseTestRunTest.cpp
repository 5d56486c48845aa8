// A laboratory test run whole against the simulated measuring unit breathing a generated exercise
// test: new document, start, control phase, "Test Start", live rows, stop, end of the test, the
// saved file opened again.
#include "DocFixture.h"

#include "documents/DocOnlineTest.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/unit/UnitCommands.h"
#include "measure/ergometers/ErgometerDriver.h"
#include "measure/phases/Phase.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/Record.h"
#include "measure/rows/TestData.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "SimulatedRun.h"
#include "SimulatedUnitSetup.h"
#include "support/UiPump.h"
#include "ui/UiHooks.h"

#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"
#include "Monark839Device.h"
#include "SimHost.h"

#include <filesystem>
#include <set>
#include <thread>

namespace {

class ExerciseTestRunTest : public SimulatedRunTest {
protected:
    // A new laboratory test started on the unit of 'line', its control phase ended after 30 s.
    CVamberDoc* StartLaboratoryTest(CSimHost& unit)
    {
        CVamberDoc* doc = New(TEST_KIND_ONLINE);
        if (!doc)
            return nullptr;
        doc->OnNewTest();
        doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
        if (!doc->m_bRunning || !BreatheUntil(unit, [&] { return LastRowTime(*doc) >= 30; }))
            return nullptr;
        doc->OnCmdMsg(ID_TEST_TEST_START, CN_COMMAND, nullptr);
        return doc;
    }
};

} // namespace

TEST_F(ExerciseTestRunTest, ALaboratoryTestFromStartToItsSavedFile)
{
    CBreathGenerator generator = ShortExerciseTest();
    CMeasuringUnitDevice::Options options;
    options.breathSpeedUp = 40;
    options.breathingAfterZeroing = true;
    SimLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CGeneratedBreaths>(ShortExerciseTest(), false),
                                                        options));

    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    ASSERT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1) << m_answers->LastText().GetString();
    m_main->m_commands.clear();
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    {
        // A start that fails says what the unit was sent and what the program said.
        std::string why = "unit commands:";
        for (auto command : static_cast<CMeasuringUnitDevice&>(line.Sim().Device()).Commands())
            why += " " + std::to_string(command);
        for (auto& box : m_answers->Boxes())
            why += std::string("\nmessage: ") + box.text.GetString();
        ASSERT_TRUE(doc->m_bRunning) << why;
    }
    EXPECT_EQ(App().m_nState & (VS_ACQUISITION | VS_CONTROL_PHASE), VS_ACQUISITION | VS_CONTROL_PHASE);
    EXPECT_NE(std::find(m_main->m_commands.begin(), m_main->m_commands.end(), UINT(ID_MAIN_ACQUISITION_STARTED)),
              m_main->m_commands.end());
    // The start command went to the unit: cable, short frames.
    const std::vector<std::uint8_t> commands = static_cast<CMeasuringUnitDevice&>(line.Sim().Device()).Commands();
    EXPECT_EQ(commands.back(), UNIT_CMD_START_CABLE);

    // The control phase gives rows, which "Test Start" drops.
    ASSERT_TRUE(BreatheUntil(line.Sim(), [&] { return LastRowTime(*doc) >= 30; }));
    doc->OnCmdMsg(ID_TEST_TEST_START, CN_COMMAND, nullptr);
    EXPECT_EQ(App().m_nState & VS_CONTROL_PHASE, 0);
    EXPECT_LT(LastRowTime(*doc), 30);

    // Rows of the rest and the warm-up, then the user's stop.
    ASSERT_TRUE(BreatheUntil(line.Sim(), [&] { return LastRowTime(*doc) >= 300; }));
    doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
    EXPECT_EQ(App().m_nState & VS_RESULTS, VS_RESULTS);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    EXPECT_EQ(App().m_nState & VS_ACQUISITION, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(std::count(m_main->m_commands.begin(), m_main->m_commands.end(), UINT(ID_MAIN_ACQUISITION_STOPPED)), 1);

    // The rows follow the model: each 15-s row against the mean of the model's values over the
    // breaths it averages, at rest, in the warm-up and on the ramp; the heart rate is the unit's own.
    const CFullBreathMap& map = *doc->m_pFullBreathMap;
    const std::vector<SimBreath> breaths = generator.Generate();
    ExpectRowsFollowTheModel(map, breaths, {110.0, 230.0, 290.0}, true);

    // The end of the test named the file in the patient's folder; saved, it opens with the same rows.
    const CString path = doc->GetPathName();
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_NE(path.Find("Nowak Anna, 1970-03-04"), -1) << path.GetString();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const int rows = map.GetSize();
    const double vo2 = RowAt(map, 230)[CRecord::VO2];
    doc->OnCloseDocument();
    CVamberDoc* again = Open(0, path);
    ASSERT_TRUE(again) << m_answers->LastText().GetString();
    EXPECT_EQ(again->m_pFullBreathMap->GetSize(), rows);
    EXPECT_DOUBLE_EQ(RowAt(*again->m_pFullBreathMap, 230)[CRecord::VO2], vo2);
}

// The big-ergometer test drives a bicycle through the phase programme while the unit breathes: the
// bicycle receives the programme's loads, the breaths carry them, and the end of the test makes
// real phases of them.
TEST_F(ExerciseTestRunTest, ABigErgometerTestDrivesTheBicycleThroughTheProgramme)
{
    constexpr DWORD BicyclePort = kSimPort + 1;
    CMeasuringUnitDevice::Options options;
    options.breathSpeedUp = 10;
    options.breathingAfterZeroing = true;
    CSimHost unit(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CGeneratedBreaths>(ShortExerciseTest(), false),
                                                         options));
    CSimHost bicycle(std::make_unique<CMonark839Device>());
    unit.Start();
    bicycle.Start();
    CCommPortOverrides ports;
    ports.Set(int(kSimPort), unit.SlavePath());
    ports.Set(int(BicyclePort), bicycle.SlavePath());
    CommPorts::SetTable(&ports);

    CVamberApp& app = App();
    app.m_nErgometrCooperationMode = 2;
    app.m_nErgometerTypeDriver = ERGO_MONARK839;
    app.m_nErgometrDevCom = int(BicyclePort);
    app.m_nLoadSource = 1;
    app.m_nLoadType = 1;
    app.SerialSettings(FALSE);

    CVamberDoc* doc = New(TEST_KIND_BIG);
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    ASSERT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1) << m_answers->LastText().GetString();
    std::vector<CPhase> programme;
    for (int load : {50, 100, 150}) {
        CPhase phase;
        phase.SetSeconds(3);
        phase.m_nStartLoad = phase.m_nEndLoad = load;
        phase.m_strName = "Step";
        programme.push_back(phase);
    }
    doc->m_pPhaseData->SetProjectedPhases(programme);
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    ASSERT_TRUE(doc->m_bRunning) << m_answers->LastText().GetString();
    EXPECT_TRUE(App().m_nState & VS_BIG_ACQUISITION);
    ASSERT_TRUE(BreatheUntil(unit, [&] { return LastRowTime(*doc) >= 10; })) << LastRowTime(*doc);
    doc->OnCmdMsg(ID_TEST_TEST_START, CN_COMMAND, nullptr);

    // The bicycle is set to each phase's load in turn.
    auto received = [&] {
        const std::vector<std::uint8_t> bytes = bicycle.Log().Received();
        return std::string(bytes.begin(), bytes.end());
    };
    ASSERT_TRUE(UiPump::RunUntil([&] { return received().find("power 150") != std::string::npos; }))
        << received();
    const std::string sent = received();
    const size_t at50 = sent.find("power 50"), at100 = sent.find("power 100"), at150 = sent.find("power 150");
    ASSERT_NE(at50, std::string::npos);
    ASSERT_NE(at100, std::string::npos);
    EXPECT_LT(at50, at100);
    EXPECT_LT(at100, at150);
    // A few more breaths carry the last load, then the user stops.
    const double last = LastRowTime(*doc);
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= last + 30; })) << LastRowTime(*doc);
    doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    EXPECT_FALSE(App().m_nState & VS_BIG_ACQUISITION);

    // The breaths carry the programme's loads, and the real phases were made from them.
    std::set<int> loads;
    for (int i = 0; i < doc->m_pFullBreathMap->GetBreathCount(); ++i)
        loads.insert(doc->m_pFullBreathMap->GetLoad(i));
    EXPECT_TRUE(loads.count(150)) << "the last phase's load is in the breaths: " << ::testing::PrintToString(loads);
    EXPECT_GE(doc->m_pPhaseData->GetRealCount(), 1);
    CommPorts::SetTable(nullptr);
    bicycle.Stop();
    unit.Stop();
}

// The unit falls silent in the middle of a test: the rows so far stay, the stop still ends the test,
// and the test is saved with them.
TEST_F(ExerciseTestRunTest, AUnitThatFallsSilentLosesNothing)
{
    SimLine line(FastMeasuringUnit(40));
    CVamberDoc* doc = StartLaboratoryTest(line.Sim());
    ASSERT_TRUE(doc) << m_answers->LastText().GetString();
    ASSERT_TRUE(BreatheUntil(line.Sim(), [&] { return LastRowTime(*doc) >= 90; }));
    line.Sim().InjectFault(SimFault::Silence(-1));
    int rows = 0;
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        rows = doc->m_pFullBreathMap->GetSize();
    }
    doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    EXPECT_GE(doc->m_pFullBreathMap->GetSize(), rows);
    ASSERT_FALSE(doc->GetPathName().IsEmpty());
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    const CString path = doc->GetPathName();
    const int saved = doc->m_pFullBreathMap->GetSize();
    doc->OnCloseDocument();
    CVamberDoc* again = Open(0, path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_pFullBreathMap->GetSize(), saved);
}

// The user's stop and the programme's own end come at once: the test ends and is saved once.
TEST_F(ExerciseTestRunTest, AStopRacingTheAutomaticEndEndsTheTestOnce)
{
    SimLine line(FastMeasuringUnit(40));
    CVamberDoc* doc = StartLaboratoryTest(line.Sim());
    ASSERT_TRUE(doc) << m_answers->LastText().GetString();
    m_main->m_commands.clear();
    std::thread programmeEnd([&] { doc->FinishTest(); });
    doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
    programmeEnd.join();
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    UiPump::Pump();
    EXPECT_EQ(std::count(m_main->m_commands.begin(), m_main->m_commands.end(), UINT(ID_MAIN_ACQUISITION_STOPPED)), 1);
    EXPECT_EQ(App().m_nState & (VS_ACQUISITION | VS_RESULTS), VS_RESULTS);
}

// File > Save while the test records: each save writes the test as it stands, whole, while the
// acquisition goes on appending to it (the file is stored under the shared lock, as the crash copy
// is; ThreadSanitizer checks the two threads), and the saved file opens as a test.
TEST_F(ExerciseTestRunTest, ASaveWhileTheTestRecordsWritesAWholeTestFile)
{
    SimLine line(FastMeasuringUnit(40));
    CVamberDoc* doc = StartLaboratoryTest(line.Sim());
    ASSERT_TRUE(doc) << m_answers->LastText().GetString();
    const size_t boxes = m_answers->Boxes().size();
    std::filesystem::create_directories(Host("tests"));
    doc->SetPathName("C:\\tests\\running.vmr", FALSE);
    const auto breaths = [&] {
        CSingleLock lock(&App().m_csShared, TRUE);
        return doc->m_pFullBreathMap->GetBreathCount();
    };
    int saves = 0, before = 0, after = 0;
    ASSERT_TRUE(BreatheUntil(line.Sim(), [&] {
        // Saves one after another while the worker takes the breaths the unit sent meanwhile.
        before = breaths();
        for (int k = 0; k < 10; ++k, ++saves)
            doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr);
        after = breaths();
        return LastRowTime(*doc) >= 240;
    }));
    EXPECT_GT(saves, 100);
    EXPECT_TRUE(doc->m_bRunning) << "the saves stopped nothing";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(m_answers->Boxes().size(), boxes) << m_answers->LastText().GetString();

    // The last save holds the breaths it found, and those that came while it stored at most.
    std::filesystem::copy_file(Host("tests/running.vmr"), Host("tests/saved.vmr"));
    CVamberDoc* saved = Open(0, "C:\\tests\\saved.vmr");
    ASSERT_TRUE(saved) << m_answers->LastText().GetString();
    EXPECT_GE(saved->m_pFullBreathMap->GetBreathCount(), before);
    EXPECT_LE(saved->m_pFullBreathMap->GetBreathCount(), after);
    EXPECT_GT(saved->m_pFullBreathMap->GetSize(), 0);
}

// A command that needs the unit's line while the worker cannot give it up (here the worker hangs
// where it takes the shared lock after a read, which the test holds): the pause gives up after its
// bound, the user is told, and nothing goes on the line; the test goes on once the worker is free.
TEST_F(ExerciseTestRunTest, ACommandWithoutTheUnitsLineIsToldAndNotSent)
{
    SimLine line(FastMeasuringUnit(40));
    auto& unit = static_cast<CMeasuringUnitDevice&>(line.Sim().Device());
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    ASSERT_TRUE(doc->m_bRunning) << m_answers->LastText().GetString();
    ASSERT_TRUE(BreatheUntil(line.Sim(), [&] { return LastRowTime(*doc) >= 30; }));
    const size_t boxes = m_answers->Boxes().size();
    const size_t sent = unit.Commands().size();
    {
        CSingleLock hold(&App().m_csShared, TRUE);
        VirtualClock clock(GetTickCount64(), true); // every bound passes at once
        // A pause asked before the worker got to the lock is granted; once one is refused the worker
        // waits at the lock and cannot park until the test lets it.
        int granted = 0;
        while (granted < 20 && doc->PausePacketReading()) {
            doc->ResumePacketReading();
            ++granted;
        }
        ASSERT_LT(granted, 20);
        struct Case {
            const char* what;
            UINT command;
        };
        const Case cases[] = {{"flow zeroing", ID_TEST_FLOW_ZEROING},
                              {"gas zeroing", ID_TEST_GAS_ZEROING},
                              {"Test Start", ID_TEST_TEST_START}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const size_t before = m_answers->Boxes().size();
            doc->OnCmdMsg(c.command, CN_COMMAND, nullptr);
            ASSERT_EQ(m_answers->Boxes().size(), before + 1);
            EXPECT_EQ(m_answers->LastText(), Text(IDS_UNIT_LINE_BUSY));
            EXPECT_EQ(unit.Commands().size(), sent) << "nothing went on the line";
        }
    }
    EXPECT_EQ(m_answers->Boxes().size(), boxes + 4);
    EXPECT_TRUE(App().m_nState & VS_CONTROL_PHASE) << "no Test Start without the line";
    const double t = LastRowTime(*doc);
    ASSERT_TRUE(BreatheUntil(line.Sim(), [&] { return LastRowTime(*doc) > t + 30; })) << "the test went on";

    // With the worker free, the line can be had again.
    const size_t told = m_answers->Boxes().size();
    EXPECT_TRUE(doc->PausePacketReading());
    doc->ResumePacketReading();
    EXPECT_EQ(m_answers->Boxes().size(), told);
}
