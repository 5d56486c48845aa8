// The cells of the CPET parameter table from given rest, AT, peak and max values: the parameter rows
// with their predicted values, the heart-rate and breathing reserves, the cardiac block estimated
// from the O2 uptake per m2 of body surface, and "----" wherever a divisor is 0.
#include "reports/CpetTable.h"

#include "measure/rows/OnLineParam.h"
#include "predict/PredictTorviParams.h"

#include "../measure/MeasureApp.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// These numbers serve both as indexes into the arrays of the inputs and as parameter numbers for
// COnLineParam.
constexpr int HR = 4, VE = 6, VO2 = 14, VCO2 = 15;
using C = CCpetTable;

// The table finds a predicted value by its parameter's name, so the tests take the name from the
// same source.
CString Name(int p) { return COnLineParam(p).GetName(); }

// Expected values pass through the same two-decimal format as the cells, so both sides round
// alike.
CString F2(double v)
{
    CString text;
    text.Format("%.2f", v);
    return text;
}

class CpetTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        // A test with a rest, an AT, a peak and a last stage.
        const double rest[] = {0.35, 80}, at[] = {1.8, 130}, peak[] = {3.0, 172.6}, max[] = {2.8, 168};
        in.rest[VO2] = rest[0], in.rest[HR] = rest[1];
        in.at[VO2] = at[0], in.at[HR] = at[1];
        in.peak[VO2] = peak[0], in.peak[HR] = peak[1];
        in.max[VO2] = max[0], in.max[HR] = max[1];
        // The highest rates of the rest phase and of the last stage differ on purpose from the
        // values 80 and 168 above, so a test can see which of the two a cell uses.
        in.restMax[HR] = 95;
        in.maxMax[HR] = 171.2;
        in.rest[VE] = 12, in.at[VE] = 45, in.peak[VE] = 120, in.max[VE] = 110;
        in.rest[VCO2] = 0.3, in.peak[VCO2] = 3.3, in.max[VCO2] = 3.1;
        in.atSet = true;
        // The inputs hold only a pointer. Values that a test adds with Predict later still count,
        // as long as they are added before the table is built.
        in.predicted = &predicted;
        in.bodySurface = 2.0;
    }
    // The three numbers are equal, so the result does not depend on which of them the table reads.
    void Predict(const CString& name, double value) { predicted.CObArray::Add(new CPredictTorviParam(name, value, value, value)); }

    MeasureApp app;
    CPredictTorviParams predicted;
    C::Inputs in;
};

} // namespace

TEST_F(CpetTableTest, ParameterRowsWithTheirPredictedValues)
{
    Predict(Name(VO2), 2.5);
    Predict(Name(HR), 180);
    const C table(in);
    const int vo2Row = 2, hrRow = 5;
    // The row numbers are fixed here; if the order of rows changes, the test stops instead of
    // comparing the wrong parameter.
    ASSERT_EQ(VO2, C::RowParam(vo2Row));
    ASSERT_EQ(HR, C::RowParam(hrRow));
    // Rest, AT, peak, max, predicted, and the five percentages.
    const CString vo2[] = {"0.35", "1.80", "3.00", "2.80", "2.50", F2(100 * 2.8 / 2.5), F2(100 * 3.0 / 2.8),
                           F2(100 * 3.0 / 2.5), F2(100 * 0.35 / 2.5), F2(100 * 1.8 / 2.5)};
    // Table columns count from 1, the array from 0. The percentages come to 112.00, 107.14,
    // 120.00, 14.00 and 72.00.
    for (int c = 1; c <= C::Columns; ++c)
        EXPECT_EQ(vo2[c - 1], table.Cell(vo2Row, c)) << "column " << c;
    // The heart rate in whole beats, its percentages with two decimals.
    EXPECT_EQ(CString("80"), table.Cell(hrRow, C::REST));
    EXPECT_EQ(CString("130"), table.Cell(hrRow, C::AT));
    EXPECT_EQ(CString("173"), table.Cell(hrRow, C::PEAK));
    EXPECT_EQ(CString("180"), table.Cell(hrRow, C::PRED));
    // The percentage is taken from the unrounded 172.6, which gives 95.89; the printed 173 would
    // give 96.11.
    EXPECT_EQ(F2(100 * 172.6 / 180), table.Cell(hrRow, C::PEAK_PRED));
    // A row without a predicted value: its predicted cells stay empty; a value not measured prints
    // "----", its peak/max ratio nothing.
    const int workRow = 4;
    EXPECT_EQ(CString("----"), table.Cell(workRow, C::PEAK));
    EXPECT_EQ(CString(), table.Cell(workRow, C::PEAK_MAX));
    for (int c : {C::PRED, C::MAX_PRED, C::PEAK_PRED, C::REST_PRED, C::AT_PRED})
        EXPECT_EQ(CString(), table.Cell(workRow, c));
}

TEST_F(CpetTableTest, HeartRateReserveInColumnOrder)
{
    Predict(Name(HR), 180);
    const C table(in);
    // 180 - 172.6 = 7.4: seven beats left at the peak.
    EXPECT_EQ(CString("85"), table.Cell(C::HR_RESERVE, C::REST));  // 180 - 95, the rest maximum
    EXPECT_EQ(CString("50"), table.Cell(C::HR_RESERVE, C::AT));    // 180 - 130
    EXPECT_EQ(CString("7"), table.Cell(C::HR_RESERVE, C::PEAK));   // 180 - 172.6
    // The reserve is cut to whole beats, not rounded: 180 - 171.2 = 8.8 prints as 8. The
    // heart-rate row, by contrast, rounds 172.6 up to 173.
    EXPECT_EQ(CString("8"), table.Cell(C::HR_RESERVE, C::MAX));    // 180 - 171.2, the last stage's maximum
    EXPECT_EQ(CString("< 15"), table.Cell(C::HR_RESERVE, C::PRED));

    // The first table is finished, so the inputs can be changed for a second one. Without
    // predicted values the reserve cells are empty rather than dashed.
    in.atSet = false;
    in.predicted = nullptr;
    const C none(in);
    EXPECT_EQ(CString("< 15"), none.Cell(C::HR_RESERVE, C::PRED)) << "the normal limit stands always";
    EXPECT_EQ(CString(), none.Cell(C::HR_RESERVE, C::PEAK));
}

TEST_F(CpetTableTest, BreathingReserveUnderPeakFromTheMvv)
{
    struct Case {
        double mvv;
        const char* peak;
    };
    const Case cases[] = {
        {150, "20.00"},  // 100 (150 - 120) / 150
        {120, "0.00"},   // FEV1 3.0 alone: MVV 40 x 3.0
        {100, "-20.00"}, // the peak VE above the MVV: a finding, printed as it is
        {0, "----"},     // no capacity to relate to
    };
    for (const Case& c : cases) {
        in.mvv = c.mvv;
        const C table(in);
        EXPECT_EQ(CString(c.peak), table.Cell(C::BREATHING_RESERVE, C::PEAK)) << c.mvv;
        for (int col : {C::REST, C::AT, C::MAX, C::PRED})
            EXPECT_EQ(CString(), table.Cell(C::BREATHING_RESERVE, col));
    }
    // A missing capacity leaves the cell empty, while a capacity of 0 prints dashes. The two must
    // stay distinct.
    in.mvv = NO_VALUE;
    EXPECT_EQ(CString(), C(in).Cell(C::BREATHING_RESERVE, C::PEAK)) << "neither MVV nor FEV1";
}

TEST_F(CpetTableTest, CardiacBlockPerSquareMetreOfBodySurface)
{
    // DuBois: 0.007184 x H(cm)^0.725 x W(kg)^0.425; 180 cm, 80 kg.
    const double bsa = 0.007184 * std::pow(180.0, 0.725) * std::pow(80.0, 0.425);
    in.bodySurface = bsa;
    Predict("CO", 20);
    Predict("SV", 100);
    Predict("SVI", 60);
    Predict("CI", 0); // a predicted value of 0 relates nothing
    const C table(in);
    // The estimate is 5.72 + 0.105 x the O2 uptake in percent of its peak. At the peak that is 100
    // %, so 5.72 + 10.5 = 16.22.
    EXPECT_EQ(CString("16.22"), table.Cell(C::AV_DIFFERENCE, C::PEAK));
    // At the AT: 1.8 of 3.0 L/min.
    const double av = 5.72 + 0.105 * 60, co = 100 * 1.8 / av, sv = 1000 * co / 130;
    EXPECT_EQ(F2(av), table.Cell(C::AV_DIFFERENCE, C::AT));
    EXPECT_EQ(F2(co), table.Cell(C::CO, C::AT));
    EXPECT_EQ(F2(sv), table.Cell(C::SV, C::AT));
    EXPECT_EQ(F2(130 / bsa), table.Cell(C::HI, C::AT));
    EXPECT_EQ(F2(sv / bsa), table.Cell(C::SVI, C::AT));
    EXPECT_EQ(F2(co / bsa), table.Cell(C::CI, C::AT));
    EXPECT_EQ(F2(100 * co / 20), table.Cell(C::CO, C::AT_PRED));
    EXPECT_EQ(F2(100 * sv / bsa / 60), table.Cell(C::SVI, C::AT_PRED));
    // The last stage lies at 93.33 % of the peak uptake, which gives a difference of 15.52 and a
    // CO of 18.04. With 18.50 at the peak, the ratio prints as 102.52.
    const double peakCo = 100 * 3.0 / 16.22, maxCo = 100 * 2.8 / (5.72 + 0.105 * 100 * 2.8 / 3.0);
    EXPECT_EQ(F2(100 * peakCo / maxCo), table.Cell(C::CO, C::PEAK_MAX));
    EXPECT_EQ(CString("20.00"), table.Cell(C::CO, C::PRED));
    // A predicted value of 0 prints dashes, unlike a parameter that has no predicted value, whose
    // cells stay empty.
    EXPECT_EQ(CString("----"), table.Cell(C::CI, C::PRED)) << "a predicted value of 0 is none";
    EXPECT_EQ(CString("----"), table.Cell(C::CI, C::PEAK_PRED));
    // C(a-v)O2 and HI have no predicted value.
    for (int row : {C::AV_DIFFERENCE, C::HI})
        for (int c : {C::PRED, C::MAX_PRED, C::PEAK_PRED, C::REST_PRED, C::AT_PRED})
            EXPECT_EQ(CString(), table.Cell(row, c));
}

TEST_F(CpetTableTest, ZeroDivisorsPrintDashes)
{
    // Each case is one change to otherwise complete inputs and the one cell that must then print
    // dashes. The lambdas capture nothing, which lets them convert to the plain function pointer.
    struct Case {
        const char* what;
        void (*change)(C::Inputs&, CPredictTorviParams&);
        int row, column;
    };
    const Case cases[] = {
        {"peak O2 uptake 0: C(a-v)O2", [](C::Inputs& in, CPredictTorviParams&) { in.peak[VO2] = 0; }, C::AV_DIFFERENCE, C::REST},
        {"peak O2 uptake 0: CO", [](C::Inputs& in, CPredictTorviParams&) { in.peak[VO2] = 0; }, C::CO, C::MAX},
        {"heart rate 0: SV", [](C::Inputs& in, CPredictTorviParams&) { in.rest[HR] = 0; }, C::SV, C::REST},
        {"heart rate 0: SVI", [](C::Inputs& in, CPredictTorviParams&) { in.rest[HR] = 0; }, C::SVI, C::REST},
        {"surface 0: HI", [](C::Inputs& in, CPredictTorviParams&) { in.bodySurface = 0; }, C::HI, C::PEAK},
        {"surface 0: CI", [](C::Inputs& in, CPredictTorviParams&) { in.bodySurface = 0; }, C::CI, C::PEAK},
        {"MVV 0", [](C::Inputs& in, CPredictTorviParams&) { in.mvv = 0; }, C::BREATHING_RESERVE, C::PEAK},
        {"predicted VO2 0: % max", [](C::Inputs&, CPredictTorviParams& p) { p.CObArray::Add(new CPredictTorviParam(Name(VO2), 0, 0, 0)); }, 2, C::MAX_PRED},
        {"predicted VO2 0: % rest", [](C::Inputs&, CPredictTorviParams& p) { p.CObArray::Add(new CPredictTorviParam(Name(VO2), 0, 0, 0)); }, 2, C::REST_PRED},
        {"predicted VO2 0: % AT", [](C::Inputs&, CPredictTorviParams& p) { p.CObArray::Add(new CPredictTorviParam(Name(VO2), 0, 0, 0)); }, 2, C::AT_PRED},
        {"predicted SV 0", [](C::Inputs&, CPredictTorviParams& p) { p.CObArray::Add(new CPredictTorviParam("SV", 0, 0, 0)); }, C::SV, C::PEAK_PRED},
        {"rest VO2 not measured: % rest",
         [](C::Inputs& in, CPredictTorviParams& p) {
             // Here the divisor 2.5 is good and the measured value is missing; this too gives
             // dashes.
             in.rest[VO2] = NO_VALUE;
             p.CObArray::Add(new CPredictTorviParam(Name(VO2), 2.5, 2.5, 2.5));
         },
         2, C::REST_PRED},
        {"no exercise rows: % max", [](C::Inputs& in, CPredictTorviParams& p) {
             // An uptake of 0 in the last stage counts as not measured: the cell shows dashes, not
             // 0.00.
             in.max[VO2] = 0;
             p.CObArray::Add(new CPredictTorviParam(Name(VO2), 2.5, 2.5, 2.5));
         },
         2, C::MAX_PRED},
        {"predicted VO2 negative", [](C::Inputs&, CPredictTorviParams& p) { p.CObArray::Add(new CPredictTorviParam(Name(VO2), -1, -1, -1)); }, 2, C::PRED},
        {"no peak ventilation: breathing reserve", [](C::Inputs& in, CPredictTorviParams&) { in.peak[VE] = 0; }, C::BREATHING_RESERVE, C::PEAK},
    };
    for (const Case& c : cases) {
        CPredictTorviParams fresh;
        // Every case works on its own copy, so no change carries over to the next.
        C::Inputs changed = in;
        // The copied pointer would still lead to the fixture's list, so it is turned to the fresh
        // one.
        changed.predicted = &fresh;
        // The MVV is set before the change runs, so that the "MVV 0" case can override it. With
        // it, a peak ventilation of 0 would work out as a reserve of 100 %, yet dashes are wanted.
        changed.mvv = 150;
        c.change(changed, fresh);
        const C table(changed);
        EXPECT_EQ(CString("----"), table.Cell(c.row, c.column)) << c.what;
    }
    // Nothing printed anywhere is an infinity or a marker's digits.
    C::Inputs zero;
    zero.atSet = true;
    zero.predicted = &predicted;
    Predict(Name(VO2), 0);
    const C table(zero);
    // The whole table is searched, since one zero can reach several cells through the derived
    // rows. Find returns -1 when the text does not occur, and "e-" would betray a number in
    // exponent form.
    for (int r = 1; r <= C::Rows; ++r)
        for (int c = 1; c <= C::Columns; ++c) {
            EXPECT_EQ(-1, table.Cell(r, c).Find("inf")) << r << "," << c;
            EXPECT_EQ(-1, table.Cell(r, c).Find("nan")) << r << "," << c;
            EXPECT_EQ(-1, table.Cell(r, c).Find("e-")) << r << "," << c;
        }
}

TEST_F(CpetTableTest, WithoutAnATTheATColumnStaysEmptyAndTheCardiacBlockShowsDashes)
{
    Predict(Name(VO2), 2.5);
    Predict(Name(HR), 180);
    Predict("CO", 20);
    // The AT values 1.8 and 130 stay in the inputs, so it is the flag alone that must keep them
    // out of the table.
    in.atSet = false;
    const C table(in);
    for (int r = 1; r <= C::Rows; ++r) {
        // This range check relies on the cardiac rows being consecutive, from AV_DIFFERENCE to CI.
        const bool cardiac = r >= C::AV_DIFFERENCE && r <= C::CI;
        EXPECT_EQ(cardiac ? CString("----") : CString(), table.Cell(r, C::AT)) << r;
        // These four rows show dashes even though only CO has a predicted value here. The other
        // two cardiac rows never have one, so their cells stay empty.
        const bool cardiacWithPrediction = r == C::CO || r == C::SV || r == C::SVI || r == C::CI;
        EXPECT_EQ(cardiacWithPrediction ? CString("----") : CString(), table.Cell(r, C::AT_PRED)) << r;
    }
}
