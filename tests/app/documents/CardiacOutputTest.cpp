// The cardiac-output values of a rebreathing test from its per-breath rows: a worked example
// computed by hand, the dissociation table, and the values that must not be computed.
#include "documents/CardiacOutput.h"

#include "utilities/BodySurface.h"
#include "measure/rows/NoValue.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using P = CCardiacOutput;

// Ten rows: 1..4 stable before the phase (row 4 the last breath before it), 5..7 the phase. No row
// has end-tidal O2, as none from the measuring unit has.
struct Rows {
    std::vector<std::map<int, double>> rows = std::vector<std::map<int, double>>(10);

    Rows()
    {
        for (int r = 1; r <= 4; ++r)
            rows[size_t(r)] = {{P::P_FETCO2, 5.5}, {P::P_FECO2, 4.0}, {P::P_VCO2, 1.5}, {P::P_TV, 2.0},
                               {P::P_SPO2, 97},    {P::P_HR, 120},    {P::P_RER, 1},     {P::P_VE, 50},
                               {P::P_BF, 25},      {P::P_LOAD, 100}};
        for (int r = 5; r <= 7; ++r)
            rows[size_t(r)] = {{P::P_FECO2, 8.0}, {P::P_FETCO2, 8.5}};
        rows[0] = rows[1]; // row 0 is never a stability row: its values must not count
        rows[0][P::P_HR] = 300;
    }
    double operator()(int r, int p) const
    {
        if (r < 0 || r >= int(rows.size()))
            return 0;
        auto it = rows[size_t(r)].find(p);
        return it == rows[size_t(r)].end() ? 0 : it->second;
    }
};

CCardiacOutput::Input Example(const Rows& rows)
{
    CCardiacOutput::Input in;
    in.value = [&rows](int r, int p) { return rows(r, p); };
    in.pressureMmHg = 740;
    in.height = 180;
    in.weight = 80;
    in.temperature = 37;
    in.pH = 7.4;
    in.hb = 15;
    in.firstRow = 4;
    in.lastRow = 7;
    in.previousRow = 0;
    in.age = 50;
    in.patientHeight = 180;
    in.patientWeight = 80;
    return in;
}

// Report rows, 1-based as printed.
double Row(const CCardiacOutput& co, int row)
{
    return co.GetResults()[size_t(row - 1)];
}
double Predicted(const CCardiacOutput& co, int row)
{
    return co.GetPredicted()[size_t(row - 1)];
}

TEST(CardiacOutputTest, WorkedExample)
{
    Rows rows;
    CCardiacOutput co(Example(rows));
    co.Compute();
    const struct {
        int row;
        double value;
    } expected[] = {
        {1, 5.5},    {2, 35.60},  {3, 78.45},  {4, 15},     {5, 7.4},   {6, 37},    {7, 8.0},
        {8, 1.5},    {9, 97},     {10, 1},     {11, 4.0},   {12, 0.273}, {13, 120}, {14, 100},
        {15, 20.04}, {16, 46.61}, {17, 55.30}, {18, 55.44}, {19, 17.27}, {20, 143.95}, {24, 8.68},
        {25, 8.68},  {26, 36.36}, {27, 2.11},  {28, 30.78}, {29, 50},   {30, 2.0},  {31, 25},
    };
    for (const auto& e : expected)
        EXPECT_NEAR(Row(co, e.row), e.value, 0.006) << "row " << e.row;

    // Per m^2 of DuBois body surface (180 cm, 80 kg: 1.9918 m^2).
    const double surface = DuBoisSurface(180, 80);
    EXPECT_NEAR(surface, 1.9918, 0.0001);
    EXPECT_NEAR(Row(co, 21), 120 / surface, 1e-9);
    EXPECT_NEAR(Row(co, 22), Row(co, 20) / surface, 1e-9);
    EXPECT_NEAR(Row(co, 23), Row(co, 19) / surface, 1e-9);

    // Predictions at 50 years: PaO2 87.5, CI 6.024, SVI 58; P(A-a)O2 from the alveolar PO2 109.23.
    EXPECT_DOUBLE_EQ(Predicted(co, 3), 87.5);
    EXPECT_NEAR(Predicted(co, 23), 6.024, 1e-9);
    EXPECT_NEAR(Predicted(co, 22), 58, 1e-9);
    EXPECT_NEAR(Predicted(co, 19), 6.024 * surface, 1e-9);
    EXPECT_NEAR(Predicted(co, 20), 58 * surface, 1e-9);
    EXPECT_NEAR(Predicted(co, 28), 109.23 - 87.5, 0.006);
    EXPECT_EQ(Predicted(co, 1), NO_VALUE);
    EXPECT_EQ(Predicted(co, 31), NO_VALUE);
}

// The predicted arterial PO2 falls with age (Sorbini) and stays below the alveolar PO2 of a person
// breathing air, so the predicted A-a difference is positive at every age.
TEST(CardiacOutputTest, PredictedPaO2FallsWithAgeBelowTheAlveolarPO2)
{
    const struct {
        int age;
        double pao2;
    } cases[] = {{20, 100.4}, {50, 87.5}, {80, 74.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        Rows rows;
        CCardiacOutput::Input in = Example(rows);
        in.age = c.age;
        CCardiacOutput co(in);
        co.Compute();
        EXPECT_NEAR(Predicted(co, 3), c.pao2, 1e-9);
        EXPECT_NEAR(Predicted(co, 28), 109.23 - c.pao2, 0.006);
        EXPECT_GT(Predicted(co, 28), 0);
    }
}

TEST(CardiacOutputTest, DissociationTable)
{
    const struct {
        double so2, po2;
    } cases[] = {{96, 74}, {97, 79}, {100, 100}, {100.5, 100}, {-1, 0}, {0, 0}, {31, 20}, {99.9, 92}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CCardiacOutput::PO2FromSO2(c.so2), c.po2) << c.so2;
}

TEST(CardiacOutputTest, UnknownBloodValuesLeaveTheirRowsEmpty)
{
    Rows rows;
    CCardiacOutput::Input in = Example(rows);
    in.temperature = in.pH = in.hb = 0; // a reopened file does not keep them
    CCardiacOutput co(in);
    co.Compute();
    for (int row : {3, 4, 5, 6, 15, 28})
        EXPECT_EQ(Row(co, row), NO_VALUE) << "row " << row;
    EXPECT_NEAR(Row(co, 19), 17.27, 0.006); // the CO2 side needs none of them
}

TEST(CardiacOutputTest, WithoutAnOximeterTheValuesOfTheSaturationStayEmpty)
{
    Rows measured;
    CCardiacOutput withSpO2(Example(measured));
    withSpO2.Compute();
    Rows rows;
    for (int r = 1; r <= 4; ++r)
        rows.rows[size_t(r)][P::P_SPO2] = 0;
    CCardiacOutput co(Example(rows));
    co.Compute();
    // PaO2, SpO2, CaO2, CaCO2, CvCO2, P(A-a)O2.
    for (int row : {3, 9, 15, 16, 17, 28})
        EXPECT_EQ(Row(co, row), NO_VALUE) << "row " << row;
    // The contents' difference does not rest on the saturation: the cardiac output stays.
    for (int row : {19, 20, 24})
        EXPECT_NEAR(Row(co, row), Row(withSpO2, row), 1e-9) << "row " << row;
}

TEST(CardiacOutputTest, ZeroDivisorsGiveTheMarker)
{
    const struct {
        int param;
        std::vector<int> emptyRows;
    } cases[] = {
        {P::P_HR, {20, 22}},
        {P::P_RER, {25, 28}},
        {P::P_BF, {26, 27}},
    };
    for (const auto& c : cases) {
        Rows rows;
        for (int r = 1; r <= 4; ++r)
            rows.rows[size_t(r)][c.param] = 0;
        CCardiacOutput co(Example(rows));
        co.Compute();
        for (int row : c.emptyRows)
            EXPECT_EQ(Row(co, row), NO_VALUE) << "param " << c.param << " row " << row;
        EXPECT_NEAR(Row(co, 19), 17.27, 0.006);
    }

    // Venous CO2 equal to the arterial: no cardiac output, nothing derived from it.
    // (100 mmHg of dry gas, FETCO2 5 %, no tidal volume: PaCO2 10; FvCO2 10 %: PvCO2 10.)
    Rows rows;
    for (int r = 1; r <= 4; ++r) {
        rows.rows[size_t(r)][P::P_FETCO2] = 5;
        rows.rows[size_t(r)][P::P_TV] = 0;
    }
    for (int r = 5; r <= 7; ++r)
        rows.rows[size_t(r)][P::P_FECO2] = 10;
    CCardiacOutput::Input in = Example(rows);
    in.pressureMmHg = 147;
    CCardiacOutput flat(in);
    flat.Compute();
    EXPECT_DOUBLE_EQ(Row(flat, 2), 10);
    EXPECT_DOUBLE_EQ(Row(flat, 18), 10);
    for (int row : {19, 20, 22, 23, 27})
        EXPECT_EQ(Row(flat, row), NO_VALUE) << "row " << row;

    // No height: nothing per m^2.
    Rows example;
    in = Example(example);
    in.height = 0;
    CCardiacOutput tall(in);
    tall.Compute();
    for (int row : {21, 22, 23})
        EXPECT_EQ(Row(tall, row), NO_VALUE) << "row " << row;
}

TEST(CardiacOutputTest, StabilityRowsEndAtThePreviousPhase)
{
    Rows rows;
    rows.rows[2][P::P_FETCO2] = 7.5; // before the previous phase's end: not counted
    CCardiacOutput::Input in = Example(rows);
    in.previousRow = 2;
    CCardiacOutput co(in);
    co.Compute();
    EXPECT_DOUBLE_EQ(Row(co, 1), 5.5);
    EXPECT_DOUBLE_EQ(Row(co, 14), 100); // the load of the row before the phase's first

    // A row without end-tidal CO2 (a short frame of the unit) is not stable.
    rows.rows[3][P::P_FETCO2] = 0;
    rows.rows[3][P::P_VCO2] = 9;
    CCardiacOutput gap(in);
    gap.Compute();
    EXPECT_DOUBLE_EQ(Row(gap, 8), 1.5) << "VCO2 of rows 4 alone";

    // Nothing stable between the phases: the first value says so.
    in.previousRow = 4;
    CCardiacOutput none(in);
    none.Compute();
    EXPECT_EQ(Row(none, 1), NO_VALUE);
}

} // namespace
