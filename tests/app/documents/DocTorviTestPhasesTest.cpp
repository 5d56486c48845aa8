// The real phases of an exercise test rebuilt from its recorded speed, slope and load, the
// programmed load written into its breaths, a phase reported by a bridge, and the rows that the
// phases as run cut at the end of the test.
#include "ExerciseFixture.h"

#include "measure/rows/BreathMap.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "application/VamberApp.h"

#include "core/Paths.h"
#include "measure/rows/TimeBase.h"
#include "support/UiPump.h"
#include "ui/View.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/MeasureBytes.h"
#include "BreathGenerator.h"
#include "GeneratedBreaths.h"

#include <algorithm>

namespace {

CPhase Planned(int seconds, int startLoad, int endLoad)
{
    CPhase phase;
    phase.SetSeconds(seconds);
    phase.m_nStartLoad = startLoad;
    phase.m_nEndLoad = endLoad;
    return phase;
}

// What a real phase says, compared as a whole.
struct Seen {
    int seconds;
    int startLoad;
    int endLoad;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os)
{
    *os << "{" << s.seconds << " s, " << s.startLoad << " W -> " << s.endLoad << " W}";
}

std::vector<Seen> RealPhases(const CPhaseData& phases)
{
    std::vector<Seen> seen;
    for (const CPhase& p : phases.GetRealPhases())
        seen.push_back({p.GetSeconds(), p.m_nStartLoad, p.m_nEndLoad});
    return seen;
}

// A row as a whole: its time and every value.
std::vector<double> Whole(const CRecord& row)
{
    std::vector<double> all{double(GetSecondsOfDay(row.m_time))};
    for (int v = 1; v <= CRecord::ValueCount; ++v)
        all.push_back(row[v]);
    return all;
}

std::vector<std::vector<double>> AllRows(const CFullBreathMap& map)
{
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < map.GetSize(); ++r)
        rows.push_back(Whole(*map.GetRecord(r)));
    return rows;
}

// A view that keeps the hints it gets.
class HintView : public CView {
public:
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

class ExercisePhasesTest : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_nLoadType = 1; // a bicycle: the real phases keep the recorded loads
        doc = NewTest();
        ASSERT_TRUE(doc);
        doc->m_pFullBreathMap->SetConditions(1013, 22, 75, 178);
    }
    // One breath a second from 0 to 'last' s, with the load that 'load' gives for its second.
    template <class LoadOf>
    void RecordEverySecond(int last, LoadOf load)
    {
        for (int t = 0; t <= last; ++t) {
            doc->m_pFullBreathMap->SetErgometerState(WORD(load(t)), 0, 0);
            CSample breath = MeasureBytes::Breath(t);
            doc->m_pFullBreathMap->AddSample(breath);
        }
    }
    void Programme(std::vector<CPhase> phases) { doc->m_pPhaseData->SetProjectedPhases(std::move(phases)); }
    // A generated exercise test recorded live in 15-s rows, then stopped as the document stops it
    // (the control thread ended with real phases, to average over) and ended, into the results
    // folder.
    void RecordAndEnd(unsigned seed)
    {
        CVamberApp& app = App();
        app.m_strPathName = CString(Paths::FromHost(Host("results"))) + "\\";
        doc->m_pPatient->m_dateOfBirth = COleDateTime(1970, 3, 4, 0, 0, 0);
        const SimExerciseProtocol protocol;
        CBreathGenerator generator(protocol, SimSubject{}, SimAmbient{}, CGeneratedBreaths::kDefaultNoise, seed);
        CFullBreathMap& live = *doc->m_pFullBreathMap;
        live.SetInterval(15);
        app.m_nState = (app.m_nState | VS_ACQUISITION) & ~VS_RESULTS;
        AddGeneratedBreaths(live, generator.Generate());
        doc->m_pPhaseData->SetAverageReal(TRUE);
        app.m_nState = (app.m_nState & ~(VS_ACQUISITION | VS_CONTROL_PHASE)) | VS_RESULTS;
        doc->SaveTestResult();
    }

    CDocOnlineTest* doc = nullptr;
};

} // namespace

TEST_F(ExercisePhasesTest, BoundariesNeedSevenSecondsAndWithRampsSixteenSecondChecks)
{
    struct Case {
        const char* what;
        bool ramps;       // the programme has a ramp
        int secondChange; // the load goes from 50 to 100 W at this second (0: never)
        int firstChange;  // from 0 to 50 W
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        // A change 6 s after the last boundary is not one: the second change ends in the last ramp.
        {"6 s", false, 16, 10, {{10, 0, 0}, {20, 50, 100}}},
        {"7 s", false, 17, 10, {{10, 0, 0}, {7, 50, 50}, {13, 100, 100}}},
        // Every breath is compared without ramps; with them only breaths more than 15 s apart.
        {"every breath", false, 0, 20, {{20, 0, 0}, {40, 50, 50}}},
        {"16 s apart", true, 0, 20, {{32, 0, 0}, {28, 50, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->m_pFullBreathMap->DeleteAll();
        Programme(c.ramps ? std::vector<CPhase>{Planned(60, 0, 0), Planned(60, 0, 200)}
                          : std::vector<CPhase>{Planned(60, 0, 0), Planned(60, 100, 100)});
        const int last = c.secondChange ? 30 : 60;
        RecordEverySecond(last, [&c](int t) {
            return c.secondChange && t >= c.secondChange ? 100 : t >= c.firstChange ? 50 : 0;
        });
        doc->MakePhasesFromParams(FALSE);
        EXPECT_EQ(c.expected, RealPhases(*doc->m_pPhaseData));
    }
    std::vector<CPhase> real = doc->m_pPhaseData->GetRealPhases();
    ASSERT_EQ(2u, real.size());
    CString second;
    second.Format(Text(IDS_PHASE_NAME_FORMAT), 2);
    EXPECT_EQ(second, real[1].m_strName);
}

TEST_F(ExercisePhasesTest, TheGeneratedProtocolComesBackAsRestWarmUpRampAndRecovery)
{
    const SimExerciseProtocol protocol;
    CBreathGenerator generator(protocol, SimSubject{}, SimAmbient{}, CGeneratedBreaths::kDefaultNoise, 7);
    const std::vector<SimBreath> breaths = generator.Generate();
    const int rest = int(protocol.restSeconds);
    const int warmUp = int(protocol.warmUpSeconds);
    const int ramp = int(protocol.rampSeconds);
    const int rampEnd = int(protocol.warmUpLoad + protocol.rampWattsPerMinute * protocol.rampSeconds / 60);

    // The seconds at which the recorded load first changes: warm-up, ramp, recovery.
    std::vector<int> changes;
    int longest = 0; // s between two breaths, rounded up
    for (size_t i = 1; i < breaths.size(); ++i) {
        if (breaths[i].load != breaths[i - 1].load && (changes.empty() || breaths[i].load == 0 ||
                                                       (changes.size() == 1 && breaths[i].load > 25)))
            changes.push_back(int(breaths[i].start.Seconds()));
        longest = std::max(longest, int(breaths[i].start.Seconds() - breaths[i - 1].start.Seconds()) + 1);
    }
    ASSERT_EQ(3u, changes.size());
    const auto loadAt = [&breaths](int second) {
        for (const SimBreath& b : breaths)
            if (int(b.start.Seconds()) == second)
                return b.load;
        return -1;
    };

    for (bool ramps : {false, true}) {
        SCOPED_TRACE(ramps ? "programme with its ramp" : "programme of steps");
        doc->m_pFullBreathMap->DeleteAll();
        Programme({Planned(rest, 0, 0), Planned(warmUp, 25, 25), Planned(ramp, 25, ramps ? rampEnd : 25),
                   Planned(180, 0, 0)});
        AddGeneratedBreaths(*doc->m_pFullBreathMap, breaths);
        doc->MakePhasesFromParams(FALSE);

        const std::vector<Seen> real = RealPhases(*doc->m_pPhaseData);
        std::vector<int> boundaries;
        int boundary = 0;
        for (const Seen& s : real) {
            EXPECT_GE(s.seconds, 7) << "phase " << boundaries.size() + 1;
            boundaries.push_back(boundary += s.seconds);
        }
        EXPECT_EQ(int(breaths.back().start.Seconds()), boundary) << "the phases cover the test";
        ASSERT_GE(real.size(), 4u);
        EXPECT_EQ((Seen{real[0].seconds, 0, 0}), real[0]);
        EXPECT_EQ((Seen{real[1].seconds, 25, 25}), real[1]);
        if (!ramps) {
            // Every breath is a check: the boundaries lie on the breaths that changed the load. The
            // ramp's single watts may cut it further.
            EXPECT_EQ(changes[0], boundaries[0]);
            EXPECT_EQ(changes[1], boundaries[1]);
            continue;
        }
        // Checks more than 15 s apart: a boundary comes at the first check after its change. The
        // check that takes in the ramp's first seconds sees a slower rise than the next one, which
        // may cut a short phase off the ramp's start; the rest of the ramp is one phase up to about
        // its last load, and the recovery follows.
        const int lag = 16 + longest;
        ASSERT_GE(real.size(), 4u);
        ASSERT_LE(real.size(), 5u) << testing::PrintToString(real);
        const size_t recoveryPhase = real.size() - 1;
        for (size_t k : {size_t(0), size_t(1), recoveryPhase - 1}) {
            const int change = changes[std::min<size_t>(k, 2)];
            EXPECT_GE(boundaries[k], change) << "boundary " << k + 1;
            EXPECT_LE(boundaries[k], change + lag) << "boundary " << k + 1;
        }
        EXPECT_EQ(loadAt(boundaries[1]), real[2].startLoad);
        for (size_t k = 2; k < recoveryPhase; ++k) {
            EXPECT_LE(real[k].startLoad, real[k].endLoad) << "phase " << k + 1;
            if (k > 2) {
                EXPECT_GE(real[k].startLoad, real[k - 1].endLoad) << "phase " << k + 1;
            }
        }
        EXPECT_LE(real[recoveryPhase - 1].endLoad, rampEnd);
        EXPECT_GE(real[recoveryPhase - 1].endLoad, rampEnd - lag * 25 / 60 - 1);
        EXPECT_GE(real[recoveryPhase - 1].seconds, ramp - 2 * lag);
        EXPECT_EQ((Seen{real[recoveryPhase].seconds, 0, 0}), real[recoveryPhase]);
    }
}

TEST_F(ExercisePhasesTest, ATestWithoutRecordedLoadsOrAnAnsweredNoKeepsItsPhases)
{
    doc->m_pPhaseData->AddRealPhase("kept", 30, 0, 0, 40, 40, 0, 0, 0, 0, 0);
    const std::vector<Seen> kept = RealPhases(*doc->m_pPhaseData);

    doc->MakePhasesFromParams(FALSE); // no breaths
    EXPECT_EQ(kept, RealPhases(*doc->m_pPhaseData));

    // Breaths without a load (the first breath's load reads as -1).
    for (int t = 0; t < 30; ++t)
        doc->m_pFullBreathMap->GetWorkingMap().AddCopy(MeasureBytes::Breath(t));
    ASSERT_LT(doc->m_pFullBreathMap->GetLoad(0), 0);
    doc->MakePhasesFromParams(FALSE);
    EXPECT_EQ(kept, RealPhases(*doc->m_pPhaseData));

    doc->m_pFullBreathMap->DeleteAll();
    RecordEverySecond(30, [](int t) { return t >= 10 ? 50 : 0; });
    m_answers->Answer(IDNO);
    doc->MakePhasesFromParams(TRUE);
    EXPECT_EQ(kept, RealPhases(*doc->m_pPhaseData));
    EXPECT_EQ(Text(IDS_ASK_REMOVE_REAL_PHASES), m_answers->LastText());
    m_answers->Answer(IDYES);
    doc->MakePhasesFromParams(TRUE);
    EXPECT_EQ((std::vector<Seen>{{10, 0, 0}, {20, 50, 50}}), RealPhases(*doc->m_pPhaseData));
}

TEST_F(ExercisePhasesTest, ProgrammedLoadsReplaceTheRecordedOnesBreathByBreath)
{
    RecordEverySecond(40, [](int) { return 7; });
    doc->ApplyPhaseLoads(); // no programme: nothing changes
    EXPECT_EQ(7, doc->m_pFullBreathMap->GetLoad(40));

    Programme({Planned(10, 0, 0), Planned(20, 50, 150), Planned(30, 200, 200)});
    doc->SetModifiedFlag(FALSE);
    doc->ApplyPhaseLoads();
    struct Case {
        int breath;
        int load;
    };
    for (const Case& c : {Case{0, 0}, Case{9, 0}, Case{10, 50}, Case{20, 100}, Case{29, 145}, Case{30, 200},
                          Case{40, 200}})
        EXPECT_EQ(c.load, doc->m_pFullBreathMap->GetLoad(c.breath)) << "breath " << c.breath;
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ExercisePhasesTest, ABridgesPhaseIsALoadOnABicycleAndSpeedAndGradeOnATreadmill)
{
    doc->AddRealPhase("bike", 120, 7.5, 240);
    App().m_nLoadType = 0;
    doc->AddRealPhase("run", 8.5, 12.0, 180);
    std::vector<CPhase> real = doc->m_pPhaseData->GetRealPhases();
    ASSERT_EQ(2u, real.size());
    EXPECT_EQ("bike", real[0].m_strName);
    EXPECT_EQ(240, real[0].GetSeconds());
    EXPECT_EQ(120, real[0].m_nStartLoad);
    EXPECT_EQ(120, real[0].m_nEndLoad);
    EXPECT_EQ(0.0, real[0].m_dStartSpeed);
    EXPECT_EQ(0.0, real[0].m_dEndGrade);
    EXPECT_EQ(180, real[1].GetSeconds());
    EXPECT_EQ(8.5, real[1].m_dStartSpeed);
    EXPECT_EQ(8.5, real[1].m_dEndSpeed);
    EXPECT_EQ(12.0, real[1].m_dStartGrade);
    EXPECT_EQ(12.0, real[1].m_dEndGrade);
}

// A test ends with the rows that its saved file opens with: recorded live in 15-s rows, which only
// the interval cuts, it ends with its real phases made, and its rows are then cut at their ends as
// the opened file cuts them (the protocol's phase ends lie off the 15-s grid), the last one
// closing at the newest breath.
TEST_F(ExercisePhasesTest, AnEndedTestShowsTheRowsItsFileOpensWith)
{
    CFullBreathMap& live = *doc->m_pFullBreathMap;
    HintView view;
    doc->AddView(&view);
    // The end of the test: the views repaint once, at the new row that it posts.
    RecordAndEnd(7);
    EXPECT_TRUE(view.hints.empty());
    EXPECT_TRUE(UiPump::RunUntil([&] { return !view.hints.empty(); }));
    UiPump::Pump();
    EXPECT_EQ(view.hints, std::vector<LPARAM>{HINT_NEW_ROW});
    EXPECT_EQ(HINT_NEW_ROW & HINT_AVERAGING, HINT_AVERAGING) << "the table refills, the charts redraw";
    EXPECT_EQ(doc->m_nTableRowsShown, live.GetSize()) << "the table refilled";
    doc->RemoveView(&view);
    ASSERT_GE(doc->m_pPhaseData->GetRealCount(), 4);

    struct Row {
        double time;
        double vo2;
        bool operator==(const Row&) const = default;
    };
    const auto rows = [](const CFullBreathMap& map) {
        std::vector<Row> all;
        for (int r = 0; r < map.GetSize(); ++r)
            all.push_back({map.GetParamValue(r, 1), map.GetRecord(r)->GetParamValue(14)});
        return all;
    };
    const std::vector<Row> ended = rows(live);
    ASSERT_GT(ended.size(), 20u);
    // A phase end off the grid closed a row of its own before the newest breath closed the last.
    EXPECT_TRUE(std::any_of(ended.begin(), ended.end() - 1, [](const Row& r) { return int(r.time) % 15 != 0; }));

    const CString path = doc->GetPathName();
    ASSERT_FALSE(path.IsEmpty());
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->OnCloseDocument();
    CVamberDoc* again = Open(0, path);
    ASSERT_TRUE(again) << m_answers->LastText().GetString();
    const std::vector<Row> opened = rows(*again->m_pFullBreathMap);
    ASSERT_EQ(ended.size(), opened.size());
    for (size_t r = 0; r < ended.size(); ++r) {
        EXPECT_EQ(ended[r].time, opened[r].time) << "row " << r;
        EXPECT_DOUBLE_EQ(ended[r].vo2, opened[r].vo2) << "row " << r;
    }
}

// A test saved averaged over its real phases, with thresholds marked, opens with the rows and the
// threshold rows that a rebuild of the opened test makes: the file's breaths, its phases, finished.
TEST_F(ExercisePhasesTest, AnOpenedTestHasTheRowsThatItsPhasesGiveTheBreaths)
{
    CFullBreathMap& live = *doc->m_pFullBreathMap;
    RecordAndEnd(11);
    ASSERT_GE(doc->m_pPhaseData->GetRealCount(), 4);
    const int rowsOf15s = live.GetSize();
    ASSERT_GT(doc->SetAveraging(AVERAGE_EVERY_PHASE), 15);
    const LONG atBreath = live.GetBreathCount() / 2;
    const LONG rcpBreath = live.GetBreathCount() * 3 / 4;
    live.m_dwAT = 1;
    live.m_nATIndex = atBreath;
    live.m_dwRCP = 1;
    live.m_nRCPIndex = rcpBreath;
    const CString path = doc->GetPathName();
    ASSERT_FALSE(path.IsEmpty());
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->OnCloseDocument();
    UiPump::Pump();

    CVamberDoc* again = Open(0, path);
    ASSERT_TRUE(again) << m_answers->LastText().GetString();
    CFullBreathMap& map = *again->m_pFullBreathMap;
    ASSERT_GE(map.GetPhaseTimes().GetSize(), 4);
    const std::vector<std::vector<double>> opened = AllRows(map);
    ASSERT_GT(opened.size(), 4u);
    ASSERT_LT(int(opened.size()), rowsOf15s);
    const std::vector<double> at = Whole(map.GetATRecord());
    const std::vector<double> rcp = Whole(map.GetRCPRecord());
    ASSERT_GT(map.GetATRecord()[CRecord::VO2], 0);

    map.Recalculate();
    EXPECT_EQ(AllRows(map), opened);
    map.RefreshThresholdRows();
    EXPECT_EQ(Whole(map.GetATRecord()), at);
    EXPECT_EQ(Whole(map.GetRCPRecord()), rcp);
    EXPECT_EQ(AllRows(map), opened);
    map.SetInterval(0);
    ASSERT_GT(map.GetSize(), rcpBreath);
    EXPECT_EQ(Whole(*map.GetRecord(atBreath)), at);
    EXPECT_EQ(Whole(*map.GetRecord(rcpBreath)), rcp);
}
