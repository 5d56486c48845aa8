// Calorimetry of a test: the caloric equivalent of oxygen, the steady-RER time, the energy of the
// rest and the first exercise phase by both methods with their result codes, the predicted BMR and
// the energy table.
#include "ExerciseFixture.h"

#include "documents/CaloricEquivalent.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"

#include "../measure/MeasureBytes.h"
#include "parameters/TestInfo.h"

#include "../../../resources/Vamber/resource.h"

// Checks the energy results of a test document against values worked out independently from the
// same rows. The fixture programmes a rest, an exercise and a recovery phase, feeds synthetic
// breaths into the document's map, and then calls the document's calculations. Their return codes
// and the members they fill are compared with means that RowMean takes over the matching time
// span. CO2 is the lever of the indirect method: it moves the RER inside or outside the caloric
// table, while the ventilation method gives a result either way. The last tests need no breaths,
// just a patient or two energy rates.
TEST(CaloricEquivalent, RoundsTheQuotientToTwoDecimalsWithinTheTable)
{
    struct Case {
        double rq;
        int index;
        double kcal;
    };
    // The index counts hundredths from 0.70 after rounding: 0.994 becomes 0.99 and gives 29,
    // 0.8549 becomes 0.85 and gives 15. Rounding comes before the range check, so 1.006 becomes
    // 1.01 and 0.694 becomes 0.69, both outside; these and NO_VALUE give -1 from both functions.
    const Case cases[] = {{0.994, 29, 5.035}, {1.00, 30, 5.047}, {1.006, -1, -1.0}, {0.694, -1, -1.0},
                          {0.70, 0, 4.686}, {0.75, 5, 4.739}, {0.8549, 15, 4.862}, {NO_VALUE, -1, -1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, CaloricEquivalentIndex(c.rq)) << c.rq;
        EXPECT_EQ(c.kcal, GetCaloricEquivalent(c.rq)) << c.rq;
    }
}

namespace {

class EnergyDocTest : public PerBreathDocTest {
protected:
    void SetUp() override
    {
        PerBreathDocTest::SetUp();
        // Minutes: a phase of 180 s is just long enough, one of 179 s is refused with code -2.
        App().m_nMinPhsTimeEnergy = 3;
    }
    // A breath every 10 s from 0 to 'last' s; co2(t) in 0.05 % steps sets its RER.
    template <class CO2>
    void Breaths(int last, CO2 co2)
    {
        for (int t = 0; t <= last; t += 10) {
            const CSample plain = MeasureBytes::Breath(t);
            double record[48];
            // All 48 values of the standard breath are taken over, so that CO2 is the one thing
            // that differs between breaths of different RER.
            for (int v = 0; v < 48; ++v)
                record[v] = plain.GetValues()[v];
            record[CSample::CO2] = co2(t);
            CSample breath(record);
            map().AddSample(breath);
        }
    }
    // 70 steps are 3.5 % CO2, which puts the RER between 0.7 and 1.0, where the table has an
    // equivalent.
    void Steady(int last) { Breaths(last, [](int) { return 70; }); }
    // Times are in seconds. The unloaded 60 s at the end make the exercise a middle phase with a
    // recovery after it.
    void Programme(int rest, int exercise) { doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(rest, 0), ConstantPhase(exercise, 50), ConstantPhase(60, 0)}); }
    // The mean of a parameter over the rows whose time lies within from..to.
    double RowMean(int param, double from, double to)
    {
        double sum = 0;
        int n = 0;
        for (int r = 0; r < map().GetSize(); ++r) {
            const double t = map().GetParamValue(r, CVamberDoc::P_TIME);
            // Both bounds count: 180 to 190 takes two rows.
            if (t >= from && t <= to)
                sum += map().GetParamValue(r, param), ++n;
        }
        // No row in the span gives 0, not an error, so a wrong span could pass unnoticed where 0
        // is plausible.
        return n ? sum / n : 0;
    }
    void SetPatient(bool woman, double weight, int height)
    {
        // The document's patient is replaced as a whole, so no test day set by an earlier case
        // survives; GetBMR then falls back to today's age.
        delete doc->m_pPatient;
        doc->m_pPatient = new CPatientData;
        doc->m_pPatient->SetFemale(woman);
        doc->m_pPatient->m_dWeight = weight;
        doc->m_pPatient->m_nHeight = WORD(height);
        doc->m_pPatient->m_dateOfBirth = COleDateTime(1990, 6, 1, 0, 0, 0);
    }
};

} // namespace

TEST_F(EnergyDocTest, SteadyRerTimeOfAPhaseOfExactlyTminReachesTheFirstRowAfterIt)
{
    Programme(180, 300);
    Steady(600);
    // With equal CO2 in all breaths one row can stand for the RER of the whole test.
    const double rer = map().GetParamValue(20, CVamberDoc::P_RER);
    ASSERT_GT(rer, 0.7);
    ASSERT_LT(rer, 1.0);
    // The result is counted from the start of the phase: here it starts at 0, so 190 is the row at
    // 190 s. For the exercise, which starts at 180 s, the row at 490 s gives 310.
    EXPECT_EQ(190, doc->FindSteadyRerTime(0, FALSE));
    // The exercise phase: 180 .. 480 s, its first 3 minutes left out; the first row after it.
    EXPECT_EQ(310, doc->FindSteadyRerTime(1, FALSE));
    EXPECT_EQ(0, doc->FindSteadyRerTime(1, TRUE)) << "no real phases";

    EXPECT_EQ(1, doc->ComputeRestEnergy());
    // The rows at 180 and 190 s, the one that ends the steady part included.
    EXPECT_NEAR(GetCaloricEquivalent(rer) * RowMean(CVamberDoc::P_VO2, 180, 190), doc->m_dRestEnergy, 1e-12);
    EXPECT_EQ(1.0, doc->m_adRestPhaseMeans[0]);
    // This entry holds the length of the phase, not a mean time, which would be 185 s for the two
    // rows; for the exercise it is 300.
    EXPECT_EQ(180.0, doc->m_adRestPhaseMeans[1]);
    EXPECT_NEAR(rer, doc->m_adRestPhaseMeans[CVamberDoc::P_RER], 1e-12);
    EXPECT_EQ(1, doc->ComputeExerciseEnergy());
    // The exercise starts at 180 s and its first 180 s are left out, hence 360; the end is 180 +
    // 310 = 490.
    EXPECT_NEAR(GetCaloricEquivalent(rer) * RowMean(CVamberDoc::P_VO2, 360, 490), doc->m_dExerciseEnergy, 1e-12);
    EXPECT_EQ(300.0, doc->m_adExercisePhaseMeans[1]);
}

TEST_F(EnergyDocTest, AnRerOutlierEndsTheSteadyPartAndIsAveraged)
{
    Programme(600, 300);
    Breaths(900, [](int t) { return t == 400 ? 95 : 70; });
    const double rer = map().GetParamValue(20, CVamberDoc::P_RER);
    // Row 0 lies at 10 s, so row 39 lies at 400 s.
    const double outlier = map().GetParamValue(39, CVamberDoc::P_RER);
    ASSERT_EQ(400.0, map().GetParamValue(39, CVamberDoc::P_TIME));
    ASSERT_GT(outlier, 1.2 * rer);
    EXPECT_EQ(400, doc->FindSteadyRerTime(0, FALSE));
    // Averaged rows are switched on to show that the calculation still works on single breaths and
    // then restores the interval.
    map().SetInterval(30);
    EXPECT_EQ(1, doc->ComputeRestEnergy()) << "steady for 400 s, more than 180";
    EXPECT_EQ(30, map().GetInterval()) << "the averaging comes back";
    // RowMean reads the map as it is currently averaged, so the breath rows must be back before
    // the comparison.
    map().SetInterval(0);
    EXPECT_NEAR(RowMean(CVamberDoc::P_RER, 180, 400), doc->m_adRestPhaseMeans[CVamberDoc::P_RER], 1e-12);
    EXPECT_GT(doc->m_adRestPhaseMeans[CVamberDoc::P_RER], rer);
}

TEST_F(EnergyDocTest, ResultCodesOfBothMethods)
{
    struct Case {
        const char* what;
        int rest, exercise; // programmed seconds, 0 for no programme
        int breathsUntil;
        int co2;
        int indirectRest, indirectExercise, veRest, veExercise;
    };
    // Code -1 stands for missing phases, -2 for a phase that is too short, -3 for rows that end
    // too early and -4 for an RER without a caloric equivalent. The ventilation method does not
    // use the RER, so 110 steps of CO2 leave it at 1.
    const Case cases[] = {
        {"no phases", 0, 0, 600, 70, -1, -1, -1, -1},
        {"phases shorter than 3 minutes", 170, 179, 600, 70, -2, -2, -2, -2},
        {"rows ending inside the phases", 300, 300, 250, 70, -3, -3, 1, 1},
        {"RER beyond the table", 300, 300, 900, 110, -4, -4, 1, 1},
        {"steady", 300, 300, 900, 70, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map().DeleteAll();
        if (c.rest)
            Programme(c.rest, c.exercise);
        else
            doc->m_pPhaseData->SetProjectedPhases({});
        Breaths(c.breathsUntil, [&c](int) { return c.co2; });
        EXPECT_EQ(c.indirectRest, doc->ComputeRestEnergy());
        EXPECT_EQ(c.indirectExercise, doc->ComputeExerciseEnergy());
        EXPECT_EQ(c.veRest, doc->ComputeRestEnergyFromVE());
        EXPECT_EQ(c.veExercise, doc->ComputeExerciseEnergyFromVE());
        // The ventilation calls ran last, so the members hold their outcome; a failed calculation
        // leaves -1, not the energy of the previous case.
        if (c.veExercise != 1) {
            EXPECT_EQ(-1.0, doc->m_dRestEnergy);
            EXPECT_EQ(-1.0, doc->m_dExerciseEnergy);
        }
    }
    // The test's method chooses the pair, and the unit of the values.
    for (DWORD indirect : {1u, 0u}) {
        // The phases of the last case, 300 s each, are still in place. With an RER beyond the
        // table the two methods end differently, -4 against 1, so the code shows which one ran.
        doc->m_pTestData->m_dwIndirectCalorimetry = indirect;
        // 0 is neither expected code, so a result that was not written would be noticed.
        doc->m_nRestEnergyResult = doc->m_nExerciseEnergyResult = 0;
        map().DeleteAll();
        Breaths(900, [](int) { return 110; });
        doc->ComputeEnergy();
        EXPECT_EQ(indirect ? -4 : 1, doc->m_nRestEnergyResult);
        EXPECT_EQ(indirect ? -4 : 1, doc->m_nExerciseEnergyResult);
        EXPECT_EQ(indirect ? CVamberDoc::ENERGY_KCAL_PER_MIN : CVamberDoc::ENERGY_O2_L_PER_MIN, doc->m_nEnergyUnit);
    }
}

// "Recalculate calorymetry": offered for a finished test, it computes both energies again by the
// method the setting now chooses, which becomes the test's, and marks the test changed.
TEST_F(EnergyDocTest, RecalculatingTakesTheMethodOfTheSettingIntoTheTest)
{
    const auto enabled = [&](int state) {
        App().m_nState = state;
        CCmdUI ui;
        ui.m_nID = ID_DOC_RECALC_CALORIMETRY;
        // True needs all three: a handler took the update, it set the enabled state, and it set it
        // to on.
        return doc->OnCmdMsg(ID_DOC_RECALC_CALORIMETRY, CN_UPDATE_COMMAND_UI, &ui) && ui.m_enableChanged && ui.m_enabled;
    };
    EXPECT_FALSE(enabled(VS_NEW_TEST | VS_TEST_OPEN | VS_ACQUISITION)) << "while the test runs";
    EXPECT_TRUE(enabled(VS_TEST_OPEN | VS_RESULTS));
    Programme(300, 300);
    Breaths(900, [](int) { return 110; }); // an RER beyond the caloric table: only the VE method gives energy
    struct Case {
        int setting;
        int result;
        int unit;
    };
    for (const Case& c : {Case{0, 1, CVamberDoc::ENERGY_O2_L_PER_MIN}, Case{1, -4, CVamberDoc::ENERGY_KCAL_PER_MIN}}) {
        SCOPED_TRACE(c.setting);
        // The test starts with the opposite method, so equality afterwards can come only from the
        // command.
        doc->m_pTestData->m_dwIndirectCalorimetry = DWORD(1 - c.setting);
        doc->m_nRestEnergyResult = doc->m_nExerciseEnergyResult = 0;
        // Cleared here, or the check of IsModified below would prove nothing.
        doc->SetModifiedFlag(FALSE);
        App().m_nIndirectCalorymetry = c.setting;
        ASSERT_TRUE(doc->OnCmdMsg(ID_DOC_RECALC_CALORIMETRY, CN_COMMAND, nullptr));
        EXPECT_EQ(doc->m_pTestData->m_dwIndirectCalorimetry, DWORD(c.setting));
        EXPECT_EQ(doc->m_nRestEnergyResult, c.result);
        EXPECT_EQ(doc->m_nExerciseEnergyResult, c.result);
        EXPECT_EQ(doc->m_nEnergyUnit, c.unit);
        EXPECT_TRUE(doc->IsModified());
    }
    // The state belongs to the application object, not to the document, so it is put back.
    App().m_nState = 0;
}

TEST_F(EnergyDocTest, TheMinuteVentilationMethodTakesTheAmbientPressureElseTheRows)
{
    Programme(300, 300);
    Steady(900);
    // The span runs from the end of the first 3 minutes to the phase's end, both rows included; no
    // steady RER is looked for.
    const double restVE = RowMean(CVamberDoc::P_VE, 180, 300);
    ASSERT_GT(restVE, 0.0);
    // No ambient conditions in the test: the rows' 1013 hPa, kept as 759 mmHg.
    EXPECT_EQ(1, doc->ComputeRestEnergyFromVE());
    EXPECT_NEAR((759 - 47) / 863.0 * restVE * 0.21, doc->m_dRestEnergy, 1e-12);
    // The rows stay the same, yet the pressure falls from 759 to about 750.19 mmHg, and the factor
    // on the ventilation from about 0.1733 to 0.1711.
    doc->m_pTestData->SetAmbient(20, 1000, 50, COleDateTime(2024, 3, 5, 9, 0, 0));
    EXPECT_EQ(1, doc->ComputeRestEnergyFromVE());
    EXPECT_NEAR((1000 * 0.7501875468867217 - 47) / 863.0 * restVE * 0.21, doc->m_dRestEnergy, 1e-12);
    EXPECT_EQ(1, doc->ComputeExerciseEnergyFromVE());
    EXPECT_NEAR((1000 * 0.7501875468867217 - 47) / 863.0 * RowMean(CVamberDoc::P_VE, 480, 600) * 0.21,
                doc->m_dExerciseEnergy, 1e-12);
}

TEST_F(EnergyDocTest, BMRAtTheAgeOfTheTestDay)
{
    // 30 years old on the test day, older today.
    struct Case {
        bool woman;
        int formula;
        double expected;
    };
    // Formula 1 takes weight, height and age, formula 2 the weight alone; formula 3 has one sum
    // for both sexes and differs in the last term, -161 or +5. Numbers outside 1 to 3 give -1.
    const Case cases[] = {
        {true, 1, 655.1 + 573.6 + 305.25 - 140.4}, // 1393.55
        {true, 2, 795 + 7.2 * 60},
        {true, 3, 600 + 1031.25 - 150 - 161},
        {false, 1, 66 + 13.75 * 60 + 5 * 165 - 6.76 * 30},
        {false, 2, 879 + 10.2 * 60},
        {false, 3, 600 + 1031.25 - 150 + 5},
        {true, 4, -1.0},
        {false, 0, -1.0},
    };
    for (const Case& c : cases) {
        SetPatient(c.woman, 60, 165);
        auto* info = new CTestInfo;
        info->m_testDate = COleDateTime(2020, 7, 1, 10, 0, 0);
        doc->m_pPatient->SetTestInfo(info);
        EXPECT_NEAR(c.expected, doc->GetBMR(c.formula), 1e-9) << (c.woman ? "woman" : "man") << ", formula " << c.formula;
    }
    // Without a test day: today's age.
    SetPatient(true, 60, 165);
    // If today's age were 30 as well, the fallback could not be told from the test day's age.
    ASSERT_GT(doc->m_pPatient->GetAge(), 30);
    EXPECT_NEAR(655.1 + 573.6 + 305.25 - 4.68 * doc->m_pPatient->GetAge(), doc->GetBMR(1), 1e-9);
}

TEST_F(EnergyDocTest, TheEnergyTableDividesByWeightAndDuBoisSurface)
{
    SetPatient(true, 60, 165);
    // DuBois: 0.202 x 1.65^0.725 x 60^0.425, worked out by hand.
    const double surface = 1.6547847519072052;
    // The second rate is a BMR per day turned into one per minute, about 0.968.
    const double e1 = 2.0, e2 = 1393.55 / 1440;
    double out[27] = {};
    doc->ComputeEnergyTable(e1, e2, out);
    const double per[3] = {1, 60, 1440};
    for (int k = 0; k < 3; ++k) {
        for (int g = 0; g < 2; ++g) {
            const double r = g == 0 ? e1 : e2;
            // The table has three groups of nine: first rate, second rate, percentage. Within a
            // group come the total, per kg and per m2, each per minute, hour and day; out[13] is
            // thus the second rate per kg and hour.
            EXPECT_DOUBLE_EQ(r * per[k], out[9 * g + k]);
            EXPECT_DOUBLE_EQ(r / 60 * per[k], out[9 * g + 3 + k]);
            EXPECT_NEAR(r / surface * per[k], out[9 * g + 6 + k], 1e-12 * per[k]);
        }
    }
    // Weight, surface and time cancel out in the ratio, so all nine percentages are equal, about
    // 206.67.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(100 * e1 / e2, out[18 + i], 1e-9);

    // Divisors of 0 give no value: no weight (and so no surface), no second rate.
    SetPatient(true, 0, 165);
    doc->ComputeEnergyTable(e1, 0.0, out);
    EXPECT_EQ(e1 * 60, out[1]);
    for (int i : {3, 4, 5, 6, 7, 8, 12, 15, 18, 19, 20, 21, 26})
        EXPECT_EQ(NO_VALUE, out[i]) << i;
    // A rate of 0 is itself a value; only what is divided by 0 becomes NO_VALUE.
    EXPECT_EQ(0.0, out[9]);
}
