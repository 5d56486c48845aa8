// The evaluation of a test's rows: the rows of the loaded exercise, the rest and exercise means
// and maxima with the rows the user removed, the last stage, and the oxygen debt worked by hand.
#include "ExerciseFixture.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/Record.h"

#include "../measure/MeasureBytes.h"

namespace {

using Row = CVamberDoc::EvaluationRow;


class EvaluationDocTest : public PerBreathDocTest {
protected:
    // A breath every 10 s from 0 to 'last' s with the heart rate hr(t).
    template <class HR>
    void Breaths(int last, HR hr)
    {
        for (int t = 0; t <= last; t += 10) {
            CSample breath = MeasureBytes::Breath(t, 256, hr(t));
            map().AddSample(breath);
        }
    }
    double Time(int r) { return map().GetParamValue(r, CVamberDoc::P_TIME); }
};

} // namespace

TEST_F(EvaluationDocTest, ExerciseRowsFollowThePhasesThatMoveThePatient)
{
    Breaths(300, [](int) { return 100; });
    // The window's first breath only opens it and the last one closes no row: 10 .. 290 s. A row
    // is its breath, begun at the row's time: a row at a phase's end time began the next phase.
    ASSERT_EQ(29, map().GetSize());
    ASSERT_EQ(10.0, Time(0));
    ASSERT_EQ(290.0, Time(28));
    struct Case {
        const char* what;
        std::vector<CPhase> projected;
        std::vector<CPhase> real;
        int first, last;
    };
    const Case cases[] = {
        {"no phases: every row", {}, {}, 0, 28},
        {"stages 1 and 2 loaded: 60 .. 180 s", {ConstantPhase(60, 0), ConstantPhase(60, 50), ConstantPhase(60, 100), ConstantPhase(60, 0)}, {}, 5, 16},
        {"only 0 and 2 loaded: after the end of phase 1", {ConstantPhase(60, 50), ConstantPhase(60, 0), ConstantPhase(60, 100), ConstantPhase(60, 0)}, {},
         11, 16},
        {"nothing loaded: phase 0", {ConstantPhase(60, 0), ConstantPhase(60, 0), ConstantPhase(60, 0)}, {}, 0, 4},
        {"a treadmill programme without loads: the moving belt is exercise",
         {ConstantPhase(60, 0), TreadmillPhase(60, 3.0, 0), TreadmillPhase(60, 5.5, 2), ConstantPhase(60, 0)}, {}, 5, 16},
        {"a grade without speed moves no one: from phase 2",
         {ConstantPhase(60, 0), TreadmillPhase(60, 0, 5), TreadmillPhase(60, 4.0, 5), ConstantPhase(60, 0)}, {}, 11, 16},
        {"a ramp from no load is exercise", {ConstantPhase(60, 0), RampPhase(60, 0, 100), ConstantPhase(60, 0)}, {}, 5, 10},
        {"the real phases before the programmed ones", {ConstantPhase(60, 0), ConstantPhase(60, 50), ConstantPhase(60, 0)},
         {ConstantPhase(100, 0), ConstantPhase(100, 50), ConstantPhase(50, 0)}, 9, 18},
        {"the loaded recovery is not examined; rows end before the exercise", {ConstantPhase(60, 0), ConstantPhase(300, 50), ConstantPhase(60, 90)},
         {}, 5, 28},
        {"no row after the start", {ConstantPhase(400, 0), ConstantPhase(60, 50), ConstantPhase(60, 0)}, {}, -1, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->m_pPhaseData->SetProjectedPhases(c.projected);
        doc->m_pPhaseData->SetRealPhases(c.real);
        int first = -5, last = -5;
        doc->GetExerciseRows(first, last);
        EXPECT_EQ(c.first, first);
        EXPECT_EQ(c.last, last);
    }
}

// The O2 uptake goes on rising for a breath or two after the load is off. The breath that began
// the recovery is no exercise row, so the VO2max row is a loaded one; an averaged row that ends at
// the last stage's end holds that stage's breaths and is one.
TEST_F(EvaluationDocTest, TheVO2maxRowIsOneUnderLoad)
{
    doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(60, 0), ConstantPhase(120, 100), ConstantPhase(60, 0)});
    for (int t = 0; t <= 240; t += 10) {
        map().SetErgometerState(WORD(t >= 60 && t < 180 ? 100 : 0), 0, 0);
        const int counts = t == 180 ? 700 : t == 190 ? 500 : 256 + t;
        CSample breath = MeasureBytes::Breath(t, counts);
        map().AddSample(breath);
    }
    ASSERT_EQ(180.0, Time(17));
    ASSERT_EQ(0.0, (*map().GetRecord(17))[CRecord::WATT]);
    int first = -5, last = -5;
    doc->GetExerciseRows(first, last);
    EXPECT_EQ(60.0, Time(first));
    EXPECT_EQ(170.0, Time(last));
    const int peak = doc->FindExerciseMaxRow(CVamberDoc::P_VO2);
    ASSERT_GE(peak, 0);
    EXPECT_EQ(170.0, Time(peak));
    EXPECT_EQ(100.0, (*map().GetRecord(peak))[CRecord::WATT]);

    map().SetInterval(30);
    doc->GetExerciseRows(first, last);
    EXPECT_EQ(90.0, Time(first)) << "the row of 60 .. 90 s";
    EXPECT_EQ(180.0, Time(last)) << "the row of 150 .. 180 s";
}

TEST_F(EvaluationDocTest, RemovedRowsCountOnlyInAveragedRowsAndAlwaysInTheRestMeans)
{
    // Rest 0..60 s, exercise 60..240 s (the breaths of 60 .. 230 s); one high heart rate in each
    // part, both rows removed.
    doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(60, 0), ConstantPhase(180, 100), ConstantPhase(60, 0)});
    Breaths(300, [](int t) { return t == 30 || t == 150 ? 125 : 100; });
    const int restRow = 2, exerciseRow = 14;
    ASSERT_EQ(30.0, Time(restRow));
    ASSERT_EQ(150.0, Time(exerciseRow));
    map().m_dwRemovedBreaths.Add(DWORD(restRow + 2));
    map().m_dwRemovedBreaths.Add(DWORD(exerciseRow + 2));

    double means[8] = {}, restMax[8] = {}, exerciseMax[8] = {};
    EXPECT_EQ(5, doc->GetRestMeans(means, 8));
    EXPECT_NEAR((4 * 100 + 125) / 5.0, means[CVamberDoc::P_HR], 1e-9) << "removed rows stay in the rest means";
    doc->GetRestMaxima(restMax, 8);
    doc->GetExerciseMaxima(exerciseMax, 8);
    EXPECT_EQ(100.0, restMax[CVamberDoc::P_HR]);
    EXPECT_EQ(100.0, exerciseMax[CVamberDoc::P_HR]);
    EXPECT_EQ(230.0, exerciseMax[CVamberDoc::P_TIME]);
    EXPECT_EQ(22, doc->FindExerciseMaxRow(CVamberDoc::P_TIME));
    const int hrRow = doc->FindExerciseMaxRow(CVamberDoc::P_HR);
    EXPECT_EQ(22, hrRow) << "the later of equal rows, the removed one skipped";

    // Averaged rows: the removed list does not apply.
    map().SetInterval(30);
    doc->GetExerciseMaxima(exerciseMax, 8);
    EXPECT_GT(exerciseMax[CVamberDoc::P_HR], 100.0);
    const int averagedRow = doc->FindExerciseMaxRow(CVamberDoc::P_HR);
    EXPECT_EQ(exerciseMax[CVamberDoc::P_HR], map().GetParamValue(averagedRow, CVamberDoc::P_HR));

    // An empty map has no maximum row.
    map().DeleteAll();
    EXPECT_EQ(-1, doc->FindExerciseMaxRow(CVamberDoc::P_HR));
}

TEST_F(EvaluationDocTest, TheLastStageIsItsLast30SecondsBreathByBreath)
{
    doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(60, 0), ConstantPhase(60, 50), ConstantPhase(120, 100), ConstantPhase(60, 0)});
    Breaths(300, [](int t) { return 100 + t / 10; });
    map().SetInterval(60);
    double means[54] = {}, maxima[54] = {};
    // Rows at 210 .. 240 s, 240 the last.
    const int last = doc->GetLastStageMeans(means);
    doc->GetLastStageMaxima(maxima);
    EXPECT_EQ(60, map().GetInterval()) << "the averaging comes back";
    EXPECT_EQ(23, last);
    EXPECT_DOUBLE_EQ((121 + 122 + 123 + 124) / 4.0, means[CVamberDoc::P_HR]);
    EXPECT_EQ(124.0, maxima[CVamberDoc::P_HR]);
    EXPECT_DOUBLE_EQ(225.0, means[CVamberDoc::P_TIME]);

    // Fewer than 3 phases: nothing.
    doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(60, 0), ConstantPhase(240, 100)});
    EXPECT_EQ(0, doc->GetLastStageMeans(means));
    EXPECT_EQ(0.0, means[CVamberDoc::P_HR]);
}

TEST(OxygenDebtSums, WorkedByHandOnASmallTest)
{
    // Rest, two stages and recovery of 60 s each; a row every 20 s.
    const std::vector<int> durations{60, 60, 60, 60};
    std::vector<Row> rows;
    const double vo2[] = {0.3, 0.3, 0.3, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 1.0, 1.0, 1.0, 0.3};
    const double ve[] = {10, 10, 10, 30, 30, 30, 50, 50, 50, 30, 30, 30, 10};
    for (int r = 0; r < 13; ++r) {
        Row row;
        row.time = 20.0 * r;
        row.vo2 = vo2[r];
        row.ve = ve[r];
        rows.push_back(row);
    }
    OxygenDebtSums sums{};
    ASSERT_TRUE(CVamberDoc::SumOxygenDebt(rows, durations, sums));
    // Rest level 0.3 L/min and 10 L/min. Stage 1: rows at 80 and 100 s, 0.7 x 20 / 60 each; the
    // row at 120 s passes the stage end and adds nothing; stage 2: rows at 140 and 160 s.
    EXPECT_NEAR(2 * 0.7 / 3 + 2 * 1.7 / 3, sums.vo2L, 1e-12);
    EXPECT_NEAR(2 * 20 / 3.0 + 2 * 40 / 3.0, sums.veL, 1e-12);
    // The requirement: 1.7 (row at 120 s) + 0.7 (row at 180 s) for a minute each; deficit 2.4 - 1.6.
    EXPECT_NEAR(0.8, sums.vo2OD, 1e-12);
    // Recovery: rows at 200 and 220 s; the row at 240 s ends it.
    EXPECT_NEAR(2 * 0.7 / 3, sums.vo2R, 1e-12);
    EXPECT_NEAR(2 * 20 / 3.0, sums.veR, 1e-12);
    // Basal: the 180 s before the recovery at the rest level.
    EXPECT_NEAR(0.9, sums.vo2B, 1e-12);
    EXPECT_NEAR(30, sums.veB, 1e-12);
    EXPECT_NEAR(0.8 - 1.4 / 3, sums.vo2A, 1e-12);
    EXPECT_NEAR(0.9 + 1.4 / 3 + 1.6, sums.vo2T, 1e-12);
    EXPECT_NEAR(30 + 40 / 3.0 + 40, sums.veT, 1e-12);

    // Rows that end before the recovery: nothing.
    rows.resize(8);
    OxygenDebtSums untouched{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_FALSE(CVamberDoc::SumOxygenDebt(rows, durations, untouched));
    EXPECT_EQ(4.0, untouched.vo2R);
}

// The O2 uptake of a step test rises as a mono-exponential with the generator's time constant: the
// evaluation finds it within one row interval, from the rows breath by breath.
TEST_F(EvaluationDocTest, TheVO2TimeConstantIsThatOfTheRiseToTheStepsUptake)
{
    constexpr int interval = 15;
    int found[2] = {};
    const double taus[2] = {30, 60};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(taus[i]);
        map().DeleteAll();
        map().SetInterval(0);
        doc->m_pPhaseData->SetProjectedPhases(StepTestPhases());
        AddGeneratedBreaths(map(), StepTestBreaths(taus[i]));
        map().SetInterval(interval);
        doc->ComputeOxygenDebt();
        EXPECT_EQ(interval, map().GetInterval());
        found[i] = doc->m_nVO2TimeConstant;
        EXPECT_NEAR(taus[i], found[i], interval);
    }
    // The rows' own lag (the breath a row starts with) is the same in both: the difference is
    // the model's within a breath or two.
    EXPECT_NEAR(30, found[1] - found[0], 8);
}

TEST_F(EvaluationDocTest, OxygenDebtOfAStoppedTestKeepsEveryValue)
{
    doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(60, 0), ConstantPhase(120, 50), ConstantPhase(120, 100), ConstantPhase(60, 0)});
    Breaths(250, [](int) { return 100; });
    EXPECT_EQ(NO_VALUE, doc->m_oxygenDebt.vo2R) << "never computed";
    doc->m_dLastStageVO2 = 1.25;
    doc->m_nVO2HalfTime = 33;
    doc->ComputeOxygenDebt();
    EXPECT_EQ(NO_VALUE, doc->m_oxygenDebt.vo2R);
    EXPECT_EQ(NO_VALUE, doc->m_oxygenDebt.veT);
    EXPECT_EQ(1.25, doc->m_dLastStageVO2);
    EXPECT_EQ(33, doc->m_nVO2HalfTime);
    EXPECT_EQ(-1, doc->m_nVO2TimeConstant) << "the 63 % time constant is not computed";

    // The whole test: the sums are those of its per-breath rows, and the averaging comes back.
    map().DeleteAll();
    Breaths(400, [](int) { return 100; });
    map().SetInterval(30);
    doc->ComputeOxygenDebt();
    EXPECT_EQ(30, map().GetInterval());
    ASSERT_NE(NO_VALUE, doc->m_oxygenDebt.vo2R);
    EXPECT_NEAR(0.0, doc->m_oxygenDebt.vo2R, 1e-9) << "steady breaths: no uptake above rest";
    EXPECT_GT(doc->m_dLastStageVO2, 0.0);
    EXPECT_EQ(0, doc->m_nVO2HalfTime) << "the uptake never halves";
    EXPECT_EQ(-1, doc->m_nVO2TimeConstant) << "the uptake never rises: no time constant";
}
