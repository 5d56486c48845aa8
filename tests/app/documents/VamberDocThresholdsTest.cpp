// The threshold searches of a test: AT against an independent brute-force two-segment fit on small
// row sets, its tie and no-score rules; RCP and AeT; AT, RCP and AeT found on generated tests near
// the generator's thresholds; the V-slope chart's lines; the cursor and the threshold mode.
#include "ExerciseFixture.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/MeasureBytes.h"
#include "BreathGenerator.h"
#include "support/UiPump.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstdint>

namespace {

using Row = CVamberDoc::EvaluationRow;

// ---- The oracle: every candidate fitted from its sums, written apart from the program's code ----

struct OracleLine {
    double a, b;
    bool ok;
};

// y = a + b x by the normal equations over rows i..j.
OracleLine NormalEquations(const std::vector<Row>& rows, int i, int j, double Row::*y)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int r = i; r <= j; ++r) {
        const double x = rows[size_t(r)].vo2, v = rows[size_t(r)].*y;
        n += 1, sx += x, sy += v, sxx += x * x, sxy += x * v;
    }
    const double det = n * sxx - sx * sx;
    if (n < 2 || std::fabs(det) < 1e-12 * std::max(1.0, n * sxx))
        return {0, 0, false};
    const double b = (n * sxy - sx * sy) / det;
    return {(sy - b * sx) / n, b, true};
}

double SquaredErrors(const std::vector<Row>& rows, int i, int j, const OracleLine& l, double Row::*y)
{
    double e = 0;
    for (int r = i; r <= j; ++r) {
        const double d = rows[size_t(r)].*y - (l.a + l.b * rows[size_t(r)].vo2);
        e += d * d;
    }
    return e;
}

struct OracleResult {
    int veRow = -1, vSlopeRow = -1, chosen = -1;
    double veScore = 0, vSlopeScore = 0;
};

OracleResult BruteForceAT(const std::vector<Row>& rows, int s, int m)
{
    OracleResult o;
    for (double Row::*y : {&Row::ve, &Row::vco2}) {
        const OracleLine whole = NormalEquations(rows, s, m - 1, y);
        int best = -1;
        double top = 0;
        for (int k = s + 1; k <= m - 2; ++k) {
            const OracleLine left = NormalEquations(rows, s, k, y);
            const OracleLine right = NormalEquations(rows, k, m - 1, y);
            const double rss = SquaredErrors(rows, s, k - 1, left, y) + SquaredErrors(rows, k, m - 1, right, y);
            const double norm = std::hypot(whole.a, whole.b);
            double score = std::fabs(whole.a + whole.b * rows[size_t(k)].vo2 - rows[size_t(k)].*y) / norm / rss;
            if (rows[size_t(k)].rer < 0.98 || rows[size_t(k)].rer > 1.02)
                score -= 1000;
            if (score > top)
                top = score, best = k;
        }
        (y == &Row::ve ? o.veRow : o.vSlopeRow) = best;
        (y == &Row::ve ? o.veScore : o.vSlopeScore) = top;
    }
    const bool ve = o.veRow > s && o.veRow < m, vs = o.vSlopeRow > s && o.vSlopeRow < m;
    if (ve && vs)
        o.chosen = std::fabs(rows[size_t(o.veRow)].rer - 1) < std::fabs(rows[size_t(o.vSlopeRow)].rer - 1) ? o.veRow
                                                                                                       : o.vSlopeRow;
    else
        o.chosen = vs ? o.vSlopeRow : ve ? o.veRow : -1;
    return o;
}

// A deterministic noise source in -1..1.
struct Noise {
    std::uint32_t state;
    double operator()()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// Rows of a small test: VO2 rising, VCO2 bending up after 'vSlopeBreak', VE after 'veBreak', RER
// around 1 with noise; 'rerAt' overrides the RER of single rows.
std::vector<Row> SmallTest(int count, int vSlopeBreak, int veBreak, std::uint32_t seed, double noise = 0.02)
{
    Noise rnd{seed};
    std::vector<Row> rows;
    for (int r = 0; r < count; ++r) {
        Row row;
        row.time = 10.0 * r;
        row.vo2 = 0.5 + 0.1 * r + noise * rnd();
        row.vco2 = 0.9 * row.vo2 + 0.08 * std::max(0, r - vSlopeBreak) + noise * rnd();
        row.ve = 22.5 * row.vo2 + 1.5 * std::max(0, r - veBreak) + 10 * noise * rnd();
        row.rer = 1.0 + 0.05 * rnd();
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(ATSearch, AgreesWithABruteForceTwoSegmentFitOnSmallRowSets)
{
    struct Case {
        int count, vSlopeBreak, veBreak;
        std::uint32_t seed;
    };
    const Case cases[] = {{12, 5, 7, 1}, {16, 8, 8, 2}, {20, 9, 13, 3}, {25, 10, 15, 4}, {9, 3, 5, 5}, {30, 18, 12, 6},
                          {14, 6, 9, 7}, {22, 11, 16, 8}};
    int chosenSomewhere = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows, seed " << c.seed);
        const std::vector<Row> rows = SmallTest(c.count, c.vSlopeBreak, c.veBreak, c.seed);
        for (int s : {0, 1, 2}) {
            const int m = c.count - s;
            const CVamberDoc::ATSearch found = CVamberDoc::SearchAT(rows, s, m);
            const OracleResult oracle = BruteForceAT(rows, s, m);
            EXPECT_EQ(oracle.veRow, found.veRow);
            EXPECT_EQ(oracle.vSlopeRow, found.vSlopeRow);
            EXPECT_EQ(oracle.chosen, found.chosen);
            EXPECT_NEAR(oracle.veScore, found.veScore, 1e-9 * std::max(1.0, oracle.veScore));
            EXPECT_NEAR(oracle.vSlopeScore, found.vSlopeScore, 1e-9 * std::max(1.0, oracle.vSlopeScore));
            chosenSomewhere += found.chosen >= 0;
        }
    }
    EXPECT_GT(chosenSomewhere, 12) << "the cases exercise the choice, not only its absence";
}

TEST(ATSearch, EqualRerDistancesGoToTheVSlopeCandidateAndNoScoreAboveZeroFindsNothing)
{
    // The breaks apart, and only the rows at the two breaks inside the RER band: each criterion
    // scores its own break, the other rows score below 0.
    std::vector<Row> rows = SmallTest(24, 8, 15, 11, 0.01);
    for (Row& r : rows)
        r.rer = 0.9;
    for (const auto& [vSlopeRer, veRer] : {std::pair{0.99, 1.01}, std::pair{1.01, 0.99}}) {
        rows[8].rer = vSlopeRer;
        rows[15].rer = veRer;
        const CVamberDoc::ATSearch found = CVamberDoc::SearchAT(rows, 0, 24);
        const OracleResult oracle = BruteForceAT(rows, 0, 24);
        ASSERT_EQ(8, found.vSlopeRow);
        ASSERT_EQ(15, found.veRow);
        EXPECT_EQ(8, found.chosen) << "V-slope RER " << vSlopeRer;
        EXPECT_EQ(oracle.chosen, found.chosen);
    }
    // Every candidate outside the band, each unreduced score far below 1000.
    rows[8].rer = rows[15].rer = 0.9;
    const CVamberDoc::ATSearch none = CVamberDoc::SearchAT(rows, 0, 24);
    EXPECT_EQ(-1, none.chosen);
    EXPECT_EQ(-1, none.vSlopeRow);
    EXPECT_EQ(-1, none.veRow);
}

TEST(ATSearch, ExactlyLinearRowsScoreNothingInsteadOfDividingByZero)
{
    std::vector<Row> rows;
    for (int r = 0; r < 15; ++r)
        rows.push_back({10.0 * r, 100, 20 + 3.0 * r, 1.0, 1.0 + 0.1 * r, 0.9 + 0.12 * r, 25});
    const CVamberDoc::ATSearch found = CVamberDoc::SearchAT(rows, 0, 15);
    EXPECT_EQ(-1, found.chosen);
    EXPECT_EQ(0.0, found.veScore);
    EXPECT_EQ(0.0, found.vSlopeScore);
}

TEST(RCPSearch, FindsTheBendOfEQCO2AndNeverScoresFlatSegments)
{
    std::vector<Row> rows;
    Noise rnd{3};
    for (int r = 0; r < 30; ++r) {
        Row row;
        row.time = 5.0 * r;
        row.eqco2 = 24 + 0.05 * rnd() + (r > 20 ? 0.8 * (r - 20) : 0);
        rows.push_back(row);
    }
    const CVamberDoc::RCPSearch found = CVamberDoc::SearchRCP(rows, 0, 29);
    EXPECT_NEAR(20, found.row, 2);
    EXPECT_GT(found.score, 0.1);
    // The candidates stop before last - 1: three rows leave none.
    EXPECT_EQ(-1, CVamberDoc::SearchRCP(rows, 10, 12).row);
}

TEST(VSlopeEndPoints, CrossAnAxisAndEndAtTheExerciseMaxima)
{
    struct Case {
        const char* what;
        double a, b, maxVO2, maxVCO2;
        VSlopeLine expected;
    };
    const Case cases[] = {
        {"crosses VCO2 = 0 right of 0, ends at max VO2", -0.5, 1.25, 3.0, 4.0, {0.4, 0, 3.0, 3.25}},
        {"crosses VO2 = 0 above 0, ends at max VCO2", 0.5, 1.5, 3.0, 4.0, {0, 0.5, 2.3333333333333335, 4.0}},
        {"falling line below both axes keeps its start", -1.0, -0.5, 3.0, -1.5, {-2.0, -1.0, 3.0, -2.5}},
        {"crosses VO2 = 0, reaches max VCO2 first", 2.0, 1.0, 1.0, 2.5, {0, 2.0, 0.5, 2.5}},
        {"falling line above both maxima keeps its end", 5.0, -1.0, 1.0, 2.0, {5.0, 0, 3.0, 4.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VSlopeLine l = CVamberDoc::VSlopeEndPoints(c.a, c.b, c.maxVO2, c.maxVCO2);
        EXPECT_DOUBLE_EQ(c.expected.x0, l.x0);
        EXPECT_DOUBLE_EQ(c.expected.y0, l.y0);
        EXPECT_DOUBLE_EQ(c.expected.x1, l.x1);
        EXPECT_DOUBLE_EQ(c.expected.y1, l.y1);
    }
    const VSlopeLine flat = CVamberDoc::VSlopeEndPoints(1.0, 0.0, 3.0, 4.0);
    EXPECT_EQ(NO_VALUE, flat.x0);
    EXPECT_EQ(NO_VALUE, flat.y1);
}

// ---- The searches on a test document ----------------------------------------------------------

namespace {


class ThresholdDocTest : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        doc = NewTest();
        ASSERT_TRUE(doc);
        doc->m_pFullBreathMap->SetConditions(1013, 22, 75, 178);
    }
    // The generator's test with the ramp programmed as one-minute stages. On a 'treadmill' run
    // without a driver the stages give speed and grade and neither they nor the breaths a load.
    void LoadGenerated(const SimExerciseProtocol& protocol, const SimSubject& subject, double noise, std::uint32_t seed,
                       bool treadmill = false)
    {
        CBreathGenerator generator(protocol, subject, SimAmbient{}, noise, seed);
        breaths = generator.Generate();
        const auto stage = [treadmill](int seconds, int load) {
            return treadmill ? TreadmillPhase(seconds, 2.0 + load / 25.0, 1.0) : ConstantPhase(seconds, load);
        };
        std::vector<CPhase> phases{ConstantPhase(int(protocol.restSeconds), 0), stage(int(protocol.warmUpSeconds), 25)};
        for (int t = 0; t < int(protocol.rampSeconds); t += 60)
            phases.push_back(stage(60, int(protocol.warmUpLoad + protocol.rampWattsPerMinute * (t + 60) / 60)));
        phases.push_back(ConstantPhase(int(protocol.recoverySeconds), 0));
        doc->m_pPhaseData->SetProjectedPhases(phases);
        std::vector<SimBreath> recorded = breaths;
        if (treadmill)
            for (SimBreath& b : recorded)
                b.load = 0;
        AddGeneratedBreaths(*doc->m_pFullBreathMap, recorded);
    }
    // The first breath at which the model's value reaches 'level'.
    template <class Value>
    double TimeOfTruth(Value value, double level) const
    {
        for (const SimBreath& b : breaths)
            if (b.phase == SimExercisePhase::Ramp && value(b.truth) >= level)
                return b.start.Seconds();
        return -1;
    }
    double MarkTime(LONG index) const { return doc->m_pFullBreathMap->GetParamValue(index, CVamberDoc::P_TIME); }

    CDocOnlineTest* doc = nullptr;
    std::vector<SimBreath> breaths;
};

// A subject whose RER reaches 1.0 just above the VT, as the AT criteria expect of a patient.
SimSubject ThresholdSubject()
{
    SimSubject subject;
    subject.restingRER = 0.97;
    return subject;
}

SimExerciseProtocol ThresholdProtocol()
{
    SimExerciseProtocol protocol;
    protocol.rampSeconds = 720;
    return protocol;
}

} // namespace

TEST_F(ThresholdDocTest, ATRCPAndAeTLieNearTheGeneratorsThresholds)
{
    const SimSubject subject = ThresholdSubject();
    const double vo2AtVT = subject.vo2Rest + subject.vo2PerWatt * subject.vtLoad;
    const double vco2AtRCP = CBreathGenerator(ThresholdProtocol(), subject, SimAmbient{}).SteadyState(subject.rcpLoad).vco2;
    int rcpFound = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        CFullBreathMap& map = *doc->m_pFullBreathMap;
        map.DeleteAll();
        map.m_dwAT = map.m_dwRCP = map.m_dwAeT = 0;
        doc->m_nAutoThresholdSearch = 0;
        LoadGenerated(ThresholdProtocol(), subject, 0.01, seed);
        // VT: the O2 uptake of the VT load; RCP: the CO2 output of the RCP load; AeT: 65 % of the
        // highest heart rate.
        const double vt = TimeOfTruth([](const SimGasExchange& g) { return g.vo2; }, vo2AtVT);
        const double rcp = TimeOfTruth([](const SimGasExchange& g) { return g.vco2; }, vco2AtRCP);
        double hrMax = 0;
        for (const SimBreath& b : breaths)
            hrMax = std::max(hrMax, b.truth.hr);
        const double aet = TimeOfTruth([](const SimGasExchange& g) { return g.hr; }, 0.65 * hrMax);

        const size_t boxes = m_answers->Boxes().size();
        doc->FindAT();
        doc->FindAeT();
        EXPECT_EQ(boxes, m_answers->Boxes().size()) << m_answers->LastText().GetString();
        ASSERT_TRUE(map.m_dwAT && map.m_dwAeT);
        EXPECT_EQ(1, doc->m_nAutoThresholdSearch) << "the marks are the search's";
        // RER passes 1.0 some 30 s after the VT; the moving windows lag by a few breaths.
        EXPECT_GE(MarkTime(map.m_nATIndex), vt - 30);
        EXPECT_LE(MarkTime(map.m_nATIndex), vt + 75);
        const double rer = map.GetATRecord().GetParamValue(CVamberDoc::P_RER);
        EXPECT_GE(rer, 0.95);
        EXPECT_LE(rer, 1.05);
        EXPECT_NEAR(aet, MarkTime(map.m_nAeTIndex), 15);

        // The EQCO2 slopes of the last few rows are noisy, and the search takes the largest slope
        // change: where that lies at the very end it is refused (38050).
        doc->FindRCP();
        if (!map.m_dwRCP) {
            EXPECT_EQ(Text(IDS_RCP_NOT_FOUND), m_answers->LastText());
            continue;
        }
        ++rcpFound;
        EXPECT_NEAR(rcp, MarkTime(map.m_nRCPIndex), 30);
        EXPECT_EQ(map.GetRecord(map.m_nRCPIndex)->GetParamValue(CVamberDoc::P_EQCO2),
                  map.GetRCPRecord().GetParamValue(CVamberDoc::P_EQCO2));
    }
    EXPECT_GE(rcpFound, 9);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(theApp().m_nMASampleSize.load(), doc->m_pFullBreathMap->GetWindow().GetLength());
    EXPECT_EQ(doc->m_pFullBreathMap->GetSize(), doc->m_nTableRowsShown) << "the table refilled every row";
}

// The same test programmed for a bicycle and for a treadmill run without a driver: the moving belt
// is exercise as the load is, so the exercise rows and the RCP found over them are the same.
TEST_F(ThresholdDocTest, ATreadmillProgrammeWithoutLoadsIsSearchedOverItsExercise)
{
    struct Search {
        int first = -5, last = -5;
        DWORD marked = 0;
        LONG row = -1;
    } searched[2];
    for (bool treadmill : {false, true}) {
        SCOPED_TRACE(treadmill ? "treadmill" : "bicycle");
        CFullBreathMap& map = *doc->m_pFullBreathMap;
        map.DeleteAll();
        map.m_dwRCP = 0;
        LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 1, treadmill);
        Search& s = searched[treadmill];
        doc->GetExerciseRows(s.first, s.last);
        doc->FindRCP();
        s.marked = map.m_dwRCP;
        s.row = map.m_nRCPIndex;
        // The exercise: from the end of the rest to the end of the ramp.
        EXPECT_GE(MarkTime(s.first), ThresholdProtocol().restSeconds);
        EXPECT_LT(MarkTime(s.first), ThresholdProtocol().restSeconds + 15);
        EXPECT_GT(MarkTime(s.last), ThresholdProtocol().restSeconds + ThresholdProtocol().warmUpSeconds +
                                        ThresholdProtocol().rampSeconds - 15);
    }
    ASSERT_TRUE(searched[0].marked) << "the bicycle's RCP";
    EXPECT_TRUE(searched[1].marked) << m_answers->LastText().GetString();
    EXPECT_EQ(searched[0].first, searched[1].first);
    EXPECT_EQ(searched[0].last, searched[1].last);
    EXPECT_EQ(searched[0].row, searched[1].row);
}

TEST_F(ThresholdDocTest, RCPOnAveragedRowsIsMatchedByTimeAndMarkedByTheRowsLastBreath)
{
    LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 1);
    doc->FindRCP();
    ASSERT_TRUE(doc->m_pFullBreathMap->m_dwRCP);
    const double perBreath = MarkTime(doc->m_pFullBreathMap->m_nRCPIndex);
    std::vector<double> breathTimes;
    for (int r = 0; r < doc->m_pFullBreathMap->GetSize(); ++r)
        breathTimes.push_back(MarkTime(r));
    doc->m_pFullBreathMap->SetInterval(30);
    const size_t boxes = m_answers->Boxes().size();
    doc->FindRCP();
    EXPECT_EQ(boxes, m_answers->Boxes().size()) << m_answers->LastText().GetString();
    EXPECT_EQ(30, doc->m_pFullBreathMap->GetInterval());
    // The averaged row that ends the interval holding the per-breath RCP, kept as the last breath
    // of that row: its number among the per-breath rows, its values.
    const LONG breath = doc->m_pFullBreathMap->m_nRCPIndex;
    ASSERT_GE(breath, 0);
    ASSERT_LT(size_t(breath), breathTimes.size());
    const double marked = breathTimes[size_t(breath)];
    EXPECT_EQ(marked, doc->m_pFullBreathMap->GetRCPRecord().GetParamValue(CVamberDoc::P_TIME));
    EXPECT_GE(marked, perBreath);
    EXPECT_LT(marked - 30, perBreath);
}

TEST_F(ThresholdDocTest, ThresholdsMarkedOnAveragedRowsAreTheSameInTheSavedAndReopenedTest)
{
    LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 1);
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    map.SetInterval(15);
    doc->FindAT();
    doc->FindRCP();
    doc->FindAeT();
    ASSERT_TRUE(map.m_dwAT && map.m_dwRCP && map.m_dwAeT) << m_answers->LastText().GetString();
    const auto marks = [](CFullBreathMap& m) {
        std::vector<double> values;
        for (CRecord* mark : {&m.GetATRecord(), &m.GetRCPRecord(), &m.GetAeTRecord()})
            for (int p : {int(CVamberDoc::P_TIME), int(CVamberDoc::P_VO2), int(CVamberDoc::P_HR)})
                values.push_back(mark->GetParamValue(p));
        return values;
    };
    const std::vector<double> found = marks(map);
    std::filesystem::create_directories(Host("tests"));
    ASSERT_TRUE(doc->OnSaveDocument("C:\\tests\\averaged.vmr"));
    EXPECT_EQ(marks(map), found) << "the store's refresh of the threshold rows";
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
    auto* opened = dynamic_cast<CDocOnlineTest*>(Open(TEST_KIND_ONLINE, "C:\\tests\\averaged.vmr"));
    ASSERT_TRUE(opened) << m_answers->LastText().GetString();
    EXPECT_EQ(marks(*opened->m_pFullBreathMap), found);
}

TEST_F(ThresholdDocTest, SearchesThatFindNothingSayWhyAndLeaveTheMarks)
{
    // Steady breaths: every line is flat or undefined, nothing scores.
    doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(60, 0), ConstantPhase(60, 50), ConstantPhase(60, 100), ConstantPhase(60, 150), ConstantPhase(60, 0)});
    // The heart rate falls all along: its highest exercise value is the first exercise row's.
    for (int t = 0; t < 300; t += 3) {
        CSample breath = MeasureBytes::Breath(t, 256, 120 - 0.05 * t);
        doc->m_pFullBreathMap->AddSample(breath);
    }
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    map.m_dwAT = 1, map.m_nATIndex = 5, map.m_dwRCP = 0, map.m_nRCPIndex = -1;
    doc->m_nTableRowsShown = 40;
    doc->FindAT();
    EXPECT_EQ(Text(IDS_AT_NOT_FOUND), m_answers->LastText());
    EXPECT_EQ(doc->m_pFullBreathMap->GetSize(), doc->m_nTableRowsShown) << "the table refilled every row";
    doc->FindRCP();
    EXPECT_EQ(Text(IDS_RCP_NOT_FOUND), m_answers->LastText());
    // The highest HR of the exercise is its first row's.
    doc->FindAeT();
    EXPECT_EQ(Text(IDS_AET_NOT_FOUND), m_answers->LastText());
    EXPECT_EQ(1u, map.m_dwAT);
    EXPECT_EQ(5, map.m_nATIndex);
    EXPECT_EQ(0u, map.m_dwRCP);
    EXPECT_EQ(0u, map.m_dwAeT);
    EXPECT_EQ(0, doc->m_nAutoThresholdSearch) << "no mark came from a search";
}

TEST_F(ThresholdDocTest, ATWithTwoRealPhasesStartsAfter59Seconds)
{
    // Two real phases: the end of phase 2 is -1, so the search starts after 59 s; a search that
    // started after the programmed phase 2 (300 s) would have no room left.
    LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 5);
    doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(100, 0), ConstantPhase(100, 25), ConstantPhase(1600, 100), ConstantPhase(10, 0)});
    doc->m_pPhaseData->SetRealPhases({ConstantPhase(180, 0), ConstantPhase(1500, 100)});
    doc->FindAT();
    EXPECT_TRUE(doc->m_pFullBreathMap->m_dwAT) << m_answers->LastText().GetString();
}

TEST_F(ThresholdDocTest, FindATIsOfferedWithMoreThanTwoProgrammedPhasesAndNoAcquisition)
{
    struct Case {
        int phases;
        int state;
        bool enabled;
    };
    const int state = App().m_nState;
    for (const Case& c : {Case{2, 0, false}, Case{3, 0, true}, Case{3, VS_ACQUISITION, false}}) {
        std::vector<CPhase> phases(size_t(c.phases), ConstantPhase(60, 50));
        doc->m_pPhaseData->SetProjectedPhases(phases);
        App().m_nState = state | c.state;
        CCmdUI ui;
        ui.m_nID = ID_DOC_FIND_AT;
        ASSERT_TRUE(doc->OnCmdMsg(ID_DOC_FIND_AT, CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_EQ(c.enabled, ui.m_enabled) << c.phases << " phases, state " << c.state;
    }
    // While an acquisition runs the rows stay as they are.
    LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 1);
    doc->m_pFullBreathMap->SetInterval(15);
    const int rows = doc->m_pFullBreathMap->GetSize();
    doc->FindAT();
    doc->ComputeOxygenDebt();
    EXPECT_EQ(rows, doc->m_pFullBreathMap->GetSize());
    EXPECT_FALSE(doc->m_pFullBreathMap->m_dwAT);
    App().m_nState = state;
}

TEST_F(ThresholdDocTest, TheCursorSelectsExerciseRowsAndGivesTheVSlopeLines)
{
    // Outputs stay untouched on an empty map.
    double x0 = 7, y0 = 7, x1 = 7, y1 = 7;
    doc->GetVSlopeLineFromStart(&x0, &y0, &x1, &y1, 10);
    EXPECT_EQ(7.0, x0);
    LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 1);
    int first = 0, last = 0;
    doc->GetExerciseRows(first, last);
    ASSERT_GT(first, 0);
    doc->GetVSlopeLineFromRow(&x0, &y0, &x1, &y1, first);
    EXPECT_EQ(NO_VALUE, x0);
    EXPECT_EQ(NO_VALUE, y1);

    const double t = MarkTime(first + 3 * (last - first) / 4); // above the VT
    doc->SetThresholdCursor(t);
    const int row = doc->m_nThresholdCursorRow;
    EXPECT_EQ(t, MarkTime(row));
    EXPECT_LT(MarkTime(row - 1), t);
    EXPECT_EQ(row, doc->m_nTableSelectedRow);
    // Both lines rise and end within the exercise maxima; the one from the cursor is steeper
    // above the VT.
    const VSlopeLine& all = doc->m_vSlopeFromStart;
    const VSlopeLine& upper = doc->m_vSlopeFromRow;
    ASSERT_NE(NO_VALUE, all.x0);
    ASSERT_NE(NO_VALUE, upper.x0);
    double maxVO2 = 0, maxVCO2 = 0;
    for (int r = first; r <= last; ++r) {
        maxVO2 = std::max(maxVO2, doc->m_pFullBreathMap->GetParamValue(r, CVamberDoc::P_VO2));
        maxVCO2 = std::max(maxVCO2, doc->m_pFullBreathMap->GetParamValue(r, CVamberDoc::P_VCO2));
    }
    for (const VSlopeLine* l : {&all, &upper}) {
        EXPECT_LE(l->x1, maxVO2 + 1e-9);
        EXPECT_LE(l->y1, maxVCO2 + 1e-9);
        EXPECT_TRUE(l->x1 == maxVO2 || l->y1 == maxVCO2);
    }
    EXPECT_GT((upper.y1 - upper.y0) / (upper.x1 - upper.x0), (all.y1 - all.y0) / (all.x1 - all.x0));

    // A time in the rest phase moves the cursor row but selects no table row.
    doc->RepaintTableMarks();
    EXPECT_EQ(-1, doc->m_nTableSelectedRow);
    doc->SetThresholdCursor(5);
    EXPECT_EQ(-1, doc->m_nTableSelectedRow);
    doc->SelectTableRowAtTime(5);
    EXPECT_EQ(doc->m_nThresholdCursorRow, doc->m_nTableSelectedRow);
}

TEST_F(ThresholdDocTest, FindingATAndRCPEntersTheThresholdModeAndLeavesIt)
{
    LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 1);
    // "Finding AT/RCP" enters the mode, and leaves it the second time.
    doc->OnCmdMsg(ID_DOC_FINDING_AT_RCP, CN_COMMAND, nullptr);
    EXPECT_EQ(1, doc->m_bThresholdMode);
    const CFullBreathMap& map = *doc->m_pFullBreathMap;
    EXPECT_TRUE(map.m_dwAT && map.m_dwRCP && map.m_dwAeT) << m_answers->LastText().GetString();
    CSplitterWnd* main = doc->GetSplitter(0);
    ASSERT_TRUE(main);
    int height = 0, minimum = 0;
    main->GetRowInfo(1, height, minimum);
    EXPECT_EQ(0, height) << "the chart panes give their room to the threshold charts";
    // The picture of the test window in the threshold mode, kept for a person to look at.
    m_main->MoveWindow(0, 0, 1024, 700);
    UiPump::Pump();
    const QImage shot = m_main->GetWidget()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/documents-threshold-mode.png"));
    doc->SetThresholdCursor(MarkTime(map.m_nATIndex));
    doc->OnCmdMsg(ID_DOC_FINDING_AT_RCP, CN_COMMAND, nullptr);
    EXPECT_EQ(0, doc->m_bThresholdMode);
    EXPECT_EQ(-1, doc->m_nTableSelectedRow);
}

TEST_F(ThresholdDocTest, AnOpenedTestIsEvaluated)
{
    LoadGenerated(ThresholdProtocol(), ThresholdSubject(), 0.01, 1);
    std::filesystem::create_directories(Host("tests"));
    // The file's calorimetry method is the one used when it opens.
    doc->m_pTestData->m_dwIndirectCalorimetry = 1;
    App().m_nIndirectCalorymetry = 0;
    ASSERT_TRUE(doc->OnSaveDocument("C:\\tests\\evaluated.vmr"));
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
    auto* opened = dynamic_cast<CDocOnlineTest*>(Open(TEST_KIND_ONLINE, "C:\\tests\\evaluated.vmr"));
    ASSERT_TRUE(opened) << m_answers->LastText().GetString();
    EXPECT_NE(NO_VALUE, opened->m_oxygenDebt.vo2R);
    EXPECT_GT(opened->m_oxygenDebt.vo2R, 0.0) << "the recovery's uptake above rest";
    EXPECT_GT(opened->m_oxygenDebt.vo2OD, 0.0);
    EXPECT_GT(opened->m_dLastStageVO2, 0.0);
    EXPECT_GT(opened->m_nVO2HalfTime, 0);
    EXPECT_EQ(CVamberDoc::ENERGY_KCAL_PER_MIN, opened->m_nEnergyUnit);
    EXPECT_EQ(1, opened->m_nRestEnergyResult);
    EXPECT_EQ(1, opened->m_nExerciseEnergyResult);
    EXPECT_GT(opened->m_dRestEnergy, 0.0);
    EXPECT_GT(opened->m_dExerciseEnergy, opened->m_dRestEnergy);
}

TEST(ThresholdSplitter, RowZeroTakesAllButTheLastRow)
{
    EXPECT_EQ((std::vector<int>{300, 0, 120}), CVamberDoc::ThresholdSplitterSizes({100, 200, 120}));
    EXPECT_EQ((std::vector<int>{400, 0, 0, 50}), CVamberDoc::ThresholdSplitterSizes({100, 200, 100, 50}));
    EXPECT_EQ((std::vector<int>{90}), CVamberDoc::ThresholdSplitterSizes({90}));
}
