// Rows of a synthetic exercise test against an oracle built here from the published formulas:
// Haldane transformation of the O2 drop, ATPS->BTPS and BTPS->STPD conversions, the Weir energy
// equation, the ISO 8996 metabolic rate with the DuBois body surface area.
#include "measure/rows/FullBreathMap.h"
#include "documents/TextExport.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParamSet.h"

#include "BreathGenerator.h"
#include "../MeasureApp.h"
#include "core/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double PB = 760;  // mmHg
constexpr SHORT T = 22;     // degrees C
constexpr double W = 75;    // kg
constexpr SHORT H = 178;    // cm
constexpr int L = 8;        // window length

CSample ToSample(const SimBreath& b)
{
    double record[SimBreath::RecordSize];
    b.ToRecord(record);
    return CSample(record);
}

std::vector<SimBreath> SyntheticTest(double noise = 0.05)
{
    CBreathGenerator generator(SimExerciseProtocol{}, SimSubject{}, SimAmbient{PB, T}, noise, 7);
    return generator.Generate();
}

// The map of a test: conditions of the generator's subject and ambient.
void Prepare(CFullBreathMap& map)
{
    map.SetConditions(1014, T, W, H); // 760 mmHg
}

struct OracleRow {
    double te, ti, ttot, tv, bf, ve, feo2, feco2, vo2, vco2, rer, eqo2, eqco2, vo2kg, ee, m, vdvt, peo2, vetSum;
};

// The row that breath i (0-based, at least 1) yields at interval 0: means over the breaths of the
// window, each breath's inspiration from the end of the one before it.
OracleRow Oracle(const std::vector<SimBreath>& breaths, size_t i, double& cumulative)
{
    const size_t first = i + 1 >= size_t(L) ? i + 1 - L : 1;
    double counts = 0, ti = 0, te = 0, drop = 0, co2 = 0;
    for (size_t j = std::max<size_t>(first, 1); j <= i; ++j) {
        counts += breaths[j].volumeCounts;
        ti += breaths[j].start.Seconds() - breaths[j - 1].end.Seconds();
        te += breaths[j].end.Seconds() - breaths[j].start.Seconds();
        drop += breaths[j].o2Drop * 0.05;
        co2 += breaths[j].co2 * 0.05;
    }
    const double n = double(i - std::max<size_t>(first, 1) + 1);
    OracleRow r{};
    r.ti = ti / n;
    r.te = te / n;
    r.ttot = r.ti + r.te;
    // Half of the ATPS->BTPS correction (the gas reaches the sensor half cooled).
    r.tv = counts / n / 102.4 * CBreathGenerator::SensorFactor(T, PB);
    cumulative += r.tv;
    r.vetSum = cumulative;
    r.bf = 60 / r.ttot;
    r.ve = r.tv * r.bf;
    r.feo2 = drop / n;
    r.feco2 = co2 / n;
    const double veStpd = r.ve * (PB - 47) / 760 * 273.15 / 310.15;
    const double fi = 0.2093;
    r.vo2 = veStpd * (r.feo2 / 100 - fi * r.feco2 / 100) / (1 - fi);
    r.vco2 = veStpd * r.feco2 / 100;
    r.rer = r.vco2 / r.vo2;
    r.eqo2 = r.ve / r.vo2;
    r.eqco2 = r.ve / r.vco2;
    r.vo2kg = r.vo2 * 1000 / W;
    r.ee = 4.184 * (3.941 * r.vo2 + 1.106 * r.vco2); // Weir, kJ/min
    const double bsa = 0.007184 * std::pow(W, 0.425) * std::pow(double(H), 0.725);
    r.m = (0.23 * r.rer + 0.77) * 5.88 * r.vo2 * 60 / bsa; // ISO 8996, W/m^2
    r.vdvt = ((r.tv * 1000 + 90) * 0.07 + 140) / (r.tv * 1000);
    r.peo2 = (PB - 47) * r.feo2 / 100;
    return r;
}

void ExpectNear(double actual, double expected, double relative, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative) << what;
}

} // namespace

class RowComputationTest : public ::testing::Test {
protected:
    MeasureApp m_app;
};

// Every per-breath row of the whole synthetic test agrees with the oracle: times exactly, volumes
// within 0.5 % (the system's quadratic BTPS approximation), gas exchange within 1 % (its rounded
// Haldane, STPD, Lusk and ISO constants), derived values within 1.5 %.
TEST_F(RowComputationTest, RowsAgreeWithThePublishedFormulas)
{
    const std::vector<SimBreath> breaths = SyntheticTest();
    CFullBreathMap map;
    Prepare(map);
    for (const SimBreath& b : breaths) {
        CSample s = ToSample(b);
        map.AddSample(s);
    }
    ASSERT_EQ(map.GetSize(), int(breaths.size()) - 2);
    double cumulative = 0;
    for (int r = 0; r < map.GetSize(); ++r) {
        SCOPED_TRACE(r);
        const CRecord& row = *map.GetRecord(r);
        const OracleRow o = Oracle(breaths, size_t(r) + 1, cumulative);
        EXPECT_NEAR(row[CRecord::TI], o.ti, 1e-9);
        EXPECT_NEAR(row[CRecord::TE], o.te, 1e-9);
        EXPECT_NEAR(row[CRecord::TTOT], o.ttot, 1e-9);
        EXPECT_NEAR(row[CRecord::BF], o.bf, 1e-9);
        EXPECT_NEAR(row[CRecord::FEO2], o.feo2, 1e-9);
        EXPECT_NEAR(row[CRecord::FECO2], o.feco2, 1e-9);
        ExpectNear(row[CRecord::TV], o.tv, 0.005, "TV");
        ExpectNear(row[CRecord::VE], o.ve, 0.005, "VE");
        ExpectNear(row[CRecord::VET_SUM], o.vetSum, 0.005, "VET.SUM");
        ExpectNear(row[CRecord::VO2], o.vo2, 0.01, "VO2");
        ExpectNear(row[CRecord::VCO2], o.vco2, 0.01, "VCO2");
        ExpectNear(row[CRecord::RER], o.rer, 0.01, "RER");
        ExpectNear(row[CRecord::EQO2], o.eqo2, 0.01, "EQO2");
        ExpectNear(row[CRecord::EQCO2], o.eqco2, 0.01, "EQCO2");
        ExpectNear(row[CRecord::VO2_KG], o.vo2kg, 0.01, "VO2/kg");
        ExpectNear(row[CRecord::MET], o.vo2kg / 3.5, 0.01, "MET");
        ExpectNear(row[CRecord::EE], o.ee, 0.015, "EE");
        ExpectNear(row[CRecord::M], o.m, 0.015, "M");
        ExpectNear(row[CRecord::VD_VT], o.vdvt, 0.005, "VD/VT");
        ExpectNear(row[CRecord::PEO2], o.peo2, 1e-9, "PEO2");
        EXPECT_EQ(row[CRecord::HR], breaths[size_t(r) + 1].heartRate);
        EXPECT_EQ(row[CRecord::WATT], 0) << "the generator's loads are not the map's ergometer state";
        EXPECT_EQ(row.GetParamValue(1), std::trunc(breaths[size_t(r) + 1].start.Seconds()));
        if (HasFailure())
            break;
    }
}

// The rows recover the model: its steady states at rest and in the warm-up, and the bend of CO2
// output against O2 uptake at the ventilatory threshold.
TEST_F(RowComputationTest, RowsRecoverTheModelsSteadyStatesAndThreshold)
{
    CBreathGenerator generator(SimExerciseProtocol{}, SimSubject{}, SimAmbient{PB, T}, 0.02, 3);
    const std::vector<SimBreath> breaths = generator.Generate();
    CFullBreathMap map;
    Prepare(map);
    for (const SimBreath& b : breaths) {
        CSample s = ToSample(b);
        map.AddSample(s);
    }
    map.SetInterval(30);
    const auto rowAt = [&](int seconds) -> const CRecord& {
        for (int r = 0; r < map.GetSize(); ++r) {
            if (map.GetParamValue(r, 1) >= seconds)
                return *map.GetRecord(r);
        }
        return *map.GetRecord(map.GetSize() - 1);
    };
    const SimGasExchange rest = generator.SteadyState(0);
    const SimGasExchange warm = generator.SteadyState(25);
    for (auto [row, truth] : {std::pair{&rowAt(180), rest}, std::pair{&rowAt(360), warm}}) {
        ExpectNear((*row)[CRecord::VO2], truth.vo2, 0.03, "VO2");
        ExpectNear((*row)[CRecord::VCO2], truth.vco2, 0.03, "VCO2");
        ExpectNear((*row)[CRecord::HR], truth.hr, 0.03, "HR");
    }
    // V-slope: below the threshold CO2 rises with O2 at the resting RER, above it faster.
    const SimSubject subject;
    const auto slope = [&](double fromLoad, double toLoad) {
        const CRecord& a = rowAt(int(generator.RampTimeOfLoad(fromLoad)) + 60);
        const CRecord& b = rowAt(int(generator.RampTimeOfLoad(toLoad)) + 60);
        return (b[CRecord::VCO2] - a[CRecord::VCO2]) / (b[CRecord::VO2] - a[CRecord::VO2]);
    };
    EXPECT_NEAR(slope(50, 130), subject.restingRER, 0.08);
    EXPECT_NEAR(slope(170, 250), subject.restingRER + subject.vSlopeExcess, 0.12);
}

TEST_F(RowComputationTest, FirstBreathSeedsTheWindowAndTheNewestWaits)
{
    const std::vector<SimBreath> breaths = SyntheticTest(0);
    CFullBreathMap map;
    Prepare(map);
    for (int k = 1; k <= 20; ++k) {
        CSample s = ToSample(breaths[size_t(k) - 1]);
        const BOOL created = map.AddSample(s);
        EXPECT_EQ(map.GetSize(), std::max(k - 2, 0)) << k;
        EXPECT_EQ(created, k >= 3) << k;
    }
    // The second breath's TI is measured from the first breath's end.
    EXPECT_NEAR((*map.GetRecord(0))[CRecord::TI], breaths[1].start.Seconds() - breaths[0].end.Seconds(), 1e-9);
}

TEST_F(RowComputationTest, TotalsRestartAtARecalculation)
{
    const std::vector<SimBreath> breaths = SyntheticTest();
    CFullBreathMap map;
    Prepare(map);
    for (size_t i = 0; i < 40; ++i) {
        CSample s = ToSample(breaths[i]);
        map.AddSample(s);
    }
    const double total = (*map.GetRecord(map.GetSize() - 1))[CRecord::VET_SUM];
    map.SetInterval(30);
    map.SetInterval(0);
    const CRecord& first = *map.GetRecord(0);
    EXPECT_EQ(first[CRecord::VET_SUM], first[CRecord::TV]);
    EXPECT_NEAR((*map.GetRecord(map.GetSize() - 1))[CRecord::VET_SUM], total, 1e-9);
    EXPECT_NEAR(map.GetCumulativeVolume(), total, 1e-9);
}

TEST_F(RowComputationTest, GasFreeRowsAndRERLimit)
{
    const std::vector<SimBreath> breaths = SyntheticTest(0);
    struct Case {
        const char* name;
        bool dropO2;
        double co2Factor; // multiplies the CO2 value
        bool noGasApplication;
    };
    const Case cases[] = {
        {"no O2 value", true, 1, false},
        {"no O2 value, system without gas analysis keeps VD/VT", true, 1, true},
        {"RER above 3 becomes 0", false, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_app.app.m_nAplicationType = c.noGasApplication ? int(APPLICATION_TYPE_NO_GAS) : 0;
        CFullBreathMap map;
        Prepare(map);
        for (size_t i = 0; i < 12; ++i) {
            CSample s = ToSample(breaths[i]);
            if (c.dropO2)
                s.SetMeasured(CSample::O2, NO_VALUE);
            s.SetMeasured(CSample::CO2, s.GetField(CSample::CO2) * c.co2Factor);
            map.AddSample(s);
        }
        map.SetInterval(15);
        ASSERT_GT(map.GetSize(), 0);
        const CRecord& row = *map.GetRecord(0);
        EXPECT_GT(row[CRecord::VE], 0);
        EXPECT_GT(row[CRecord::TV], 0);
        if (c.dropO2) {
            for (int v : {CRecord::FEO2, CRecord::VO2, CRecord::VCO2, CRecord::RER, CRecord::EQO2, CRecord::EQCO2,
                          CRecord::VO2_KG, CRecord::MET, CRecord::VO2_HR, CRecord::PEO2, CRecord::PETCO2, CRecord::EE,
                          CRecord::M})
                EXPECT_EQ(row[v], NO_VALUE) << v;
            EXPECT_EQ(row[CRecord::VD_VT] == NO_VALUE, !c.noGasApplication);
        } else {
            EXPECT_GT(row[CRecord::VCO2] / row[CRecord::VO2], 3.0);
            EXPECT_EQ(row[CRecord::RER], 0);
        }
    }
}

// Breaths of 14-byte frames carry no end-tidal CO2 and no frame an end-tidal O2: the unit's frames
// leave those fields 0. Rows show them as not measured, never 0 mmHg, and a row of breaths with and
// without the value takes the mean of those that carry it. Without a heart rate there is no oxygen
// pulse. The text export keeps its form for the programs that read it: what was not measured is a
// 0 there, as the export has always written it, and a value carried by some breaths is their mean.
TEST_F(RowComputationTest, ValuesNotMeasuredStayMissingThroughRowsAndExport)
{
    const std::vector<SimBreath> breaths = SyntheticTest(0);
    constexpr double kEndTidalCO2 = 4; // the same in every breath that carries one: 28.52 mmHg
    // Breaths 0..9 from long frames, 10..29 from short ones, 30..39 long again; no monitor.
    const auto carries = [](size_t i) { return i < 10 || i >= 30; };
    for (int interval : {0, 15}) {
        SCOPED_TRACE(interval);
        CFullBreathMap map;
        Prepare(map);
        map.SetInterval(interval);
        for (size_t i = 0; i < 40; ++i) {
            CSample s = ToSample(breaths[i]);
            s.SetMeasured(CSample::EndTidalO2, 0);
            s.SetMeasured(CSample::EndTidalCO2, carries(i) ? kEndTidalCO2 : 0);
            s.SetMeasured(CSample::HeartRate, 0);
            map.AddSample(s);
        }
        ASSERT_GT(map.GetSize(), 3);
        int withCO2 = 0, withoutCO2 = 0;
        for (int r = 0; r < map.GetSize(); ++r) {
            const CRecord& row = *map.GetRecord(r);
            SCOPED_TRACE(r);
            EXPECT_GT(row[CRecord::VO2], 0) << "the gas exchange does not rest on the end-tidal values";
            EXPECT_EQ(row[CRecord::FETO2], NO_VALUE);
            EXPECT_EQ(row[CRecord::PETO2], NO_VALUE);
            EXPECT_EQ(row[CRecord::VO2_HR], NO_VALUE);
            EXPECT_EQ(row[CRecord::VO2_KG_HR], NO_VALUE);
            if (row[CRecord::FETCO2] == NO_VALUE) {
                EXPECT_EQ(row[CRecord::PETCO2], NO_VALUE);
                ++withoutCO2;
            } else {
                EXPECT_DOUBLE_EQ(row[CRecord::FETCO2], kEndTidalCO2) << "no zero of another breath in the mean";
                EXPECT_DOUBLE_EQ(row[CRecord::PETCO2], (PB - 47) * kEndTidalCO2 * 0.01);
                ++withCO2;
            }
        }
        EXPECT_GT(withCO2, 0);
        if (interval == 0)
            EXPECT_GT(withoutCO2, 0);

        // Each row exported: PetO2 (catalogue 32) 0, PetCO2 (33) 0 or the carried value's number.
        COnLineParamSet params;
        for (int r = 0; r < map.GetSize(); ++r) {
            const CRecord& row = *map.GetRecord(r);
            CTextExport text(CTextExport::Style::Table);
            text.AddColumn(params, 32);
            text.AddColumn(params, 33);
            text.WriteRow(row, r + 1, 0);
            const std::string co2 = row[CRecord::FETCO2] == NO_VALUE ? "0.0" : "28.5";
            EXPECT_EQ(text.GetText(), "0.0\t" + co2 + "\t\r\n") << r;
        }
    }
}

TEST_F(RowComputationTest, BreathingReserveAndHeightlessMetabolicRate)
{
    const std::vector<SimBreath> breaths = SyntheticTest(0);
    CFullBreathMap map;
    map.SetConditions(1013, T, W, 0); // no height: no body surface
    double reference = 0;
    int referenceRows = 0;
    for (size_t i = 0; i < 40; ++i) {
        CSample s = ToSample(breaths[i]);
        map.AddSample(s);
        if (!map.IsRowCreated())
            continue;
        const CRecord& row = *map.GetRecord(map.GetSize() - 1);
        const int k = map.GetBreathCounter();
        EXPECT_EQ(row[CRecord::M], 0);
        if (k > 10 && k < 30) {
            reference += row[CRecord::VE];
            ++referenceRows;
        }
        if (k <= 30)
            EXPECT_EQ(row[CRecord::BR], 0) << k;
        else
            EXPECT_NEAR(row[CRecord::BR], (row[CRecord::VE] - reference / referenceRows) * 100 / row[CRecord::VE],
                        1e-9)
                << k;
    }
    EXPECT_EQ(referenceRows, 19);
}

namespace {

// The breathing reserve of a row and the number of breaths the map held when the row closed.
struct ReserveRow {
    int breaths;
    double br;
};

} // namespace

// The rows rebuilt from the kept breaths (another interval and back, an edit, an opened file) show
// the breathing reserve that the recording showed, row by row: 0 until more than 30 breaths, then
// the ventilation against the mean of the rows closed after 11 to 29 breaths. A second rebuild
// starts its reference afresh. Breaths taken before the map was emptied (the control phase before
// "Test Start") have no part in it.
TEST_F(RowComputationTest, RebuiltRowsShowTheBreathingReserveOfTheRecording)
{
    const std::vector<SimBreath> breaths = SyntheticTest();
    ASSERT_GE(breaths.size(), 200u);
    struct Case {
        const char* name;
        int interval;
        size_t dropped; // breaths taken before the map is emptied
    };
    const Case cases[] = {
        {"every breath", 0, 0},
        {"15-s rows", 15, 0},
        {"30-s rows", 30, 0},
        {"15-s rows after a dropped control phase", 15, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFullBreathMap map;
        Prepare(map);
        // The unit's clock starts again with the test proper.
        for (size_t i = 0; i < c.dropped; ++i) {
            CSample s = ToSample(breaths[i]);
            map.AddSample(s);
        }
        map.DeleteAll();
        map.SetInterval(c.interval);
        std::vector<ReserveRow> live;
        for (size_t i = 0; i < 200; ++i) {
            CSample s = ToSample(breaths[i]);
            const int before = map.GetSize();
            map.AddSample(s);
            for (int r = before; r < map.GetSize(); ++r)
                live.push_back({map.GetBreathCount(), (*map.GetRecord(r))[CRecord::BR]});
        }
        ASSERT_EQ(int(live.size()), map.GetSize());
        ASSERT_GT(live.back().breaths, 100);
        for (const ReserveRow& row : live) {
            if (row.breaths <= 30)
                EXPECT_EQ(row.br, 0) << row.breaths;
            else
                EXPECT_NE(row.br, 0) << row.breaths;
        }

        // A rebuild closes one more, shorter window with the breaths after the last recorded row.
        const auto same = [&](const char* after) {
            SCOPED_TRACE(after);
            ASSERT_GE(map.GetSize(), int(live.size()));
            for (size_t r = 0; r < live.size(); ++r)
                EXPECT_EQ((*map.GetRecord(int(r)))[CRecord::BR], live[r].br) << "row " << r;
        };
        map.Recalculate();
        same("a rebuild");
        map.Recalculate();
        same("a second rebuild");
        map.SetInterval(c.interval == 30 ? 15 : 30);
        map.SetInterval(c.interval);
        same("another interval and back");
    }
}

TEST_F(RowComputationTest, ErgometerAndManualValuesGoIntoEachBreath)
{
    const std::vector<SimBreath> breaths = SyntheticTest(0);
    for (int driver : {0, 51}) {
        m_app.app.m_nErgometerTypeDriver = driver;
        CFullBreathMap map;
        Prepare(map);
        map.SetErgometerState(120, 7.5, 4);
        map.SetManualValues(140, 80, 13, 2.5, 3);
        map.SetManualValues(0, -1, 0, 0, 0);
        CSample s = ToSample(breaths[0]);
        map.AddSample(s);
        const CSample& kept = *map.GetWorkingMap().GetSample(0);
        EXPECT_EQ(kept.GetField(driver == 51 ? CSample::PedalRate : CSample::Speed), 7.5);
        EXPECT_EQ(kept.GetField(driver == 51 ? CSample::Speed : CSample::PedalRate), 0);
        EXPECT_EQ(kept.GetValues()[driver == 51 ? 46 : 38], 7.5);
        EXPECT_EQ(kept.GetField(CSample::Slope), 4);
        EXPECT_EQ(kept.GetValues()[40], 140); // systolic pressure, value 40 is field 41
        EXPECT_EQ(kept.GetField(CSample::DiastolicPressure), 80);
        EXPECT_EQ(kept.GetField(CSample::Borg), 13);
        EXPECT_EQ(kept.GetField(CSample::Fatigue), 3);
        EXPECT_EQ(map.GetLoad(0), 120);
        EXPECT_EQ(map.GetLoad(1), -1);
        EXPECT_EQ(map.GetOriginalMap().GetSize(), 1);
    }
}

TEST_F(RowComputationTest, VolumeCorrectionAndPressureConversion)
{
    CFullBreathMap map;
    map.SetConditions(1013, 0, W, H);
    WORD pb;
    SHORT t, h;
    double w;
    map.GetConditions(pb, t, w, h);
    EXPECT_EQ(pb, 759);
    EXPECT_NEAR(map.CorrectVolume(2.0), 2.0 * 1.095, 1e-12);
    map.SetConditions(1013, 37, W, H);
    EXPECT_NEAR(map.CorrectVolume(1.0), 1 + 0.5 * (1.19 - 37 * (37 * 0.000041 + 0.0037) - 1), 1e-12);
}

// The heart-rate filter, in virtual time.
TEST_F(RowComputationTest, HeartRateFilter)
{
    VirtualClock clock(1000000);
    const std::vector<SimBreath> breaths = SyntheticTest(0);
    CFullBreathMap map;
    Prepare(map);
    size_t next = 0;
    const auto add = [&](CFullBreathMap& to, double hr) {
        CSample s = ToSample(breaths[next++]);
        s.SetMeasured(CSample::HeartRate, hr);
        to.AddSample(s);
        return s.GetField(CSample::HeartRate);
    };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(add(map, 120), 120);
    EXPECT_EQ(add(map, 160), 160) << "a jump with no dropout in the last 10 s is kept";
    EXPECT_EQ(add(map, 120), 120);
    EXPECT_EQ(add(map, 120), 120);
    EXPECT_EQ(add(map, 0), 120) << "a dropout takes the last row's rate";
    clock.Advance(5000);
    EXPECT_EQ(add(map, 0), 120) << "still within 10 s of the dropout";
    clock.Advance(5000);
    EXPECT_EQ(add(map, 0), 0) << "10 s after the dropout a 0 stays";
    EXPECT_EQ(map.GetWorkingMap().GetSample(7)->GetValues()[CSample::HeartRate], 120) << "field and value alike";

    CFullBreathMap jump;
    Prepare(jump);
    next = 0;
    for (int k = 0; k < 4; ++k)
        add(jump, 100);
    EXPECT_EQ(add(jump, 0), 100);
    clock.Advance(3000);
    EXPECT_EQ(add(jump, 140), 100) << "a jump within 10 s of a dropout is replaced";
    EXPECT_EQ(add(jump, 125), 125) << "within the band it is kept";
}

TEST(CSampleWindowTest, MeansOverTheLastBreaths)
{
    const std::vector<SimBreath> breaths = SyntheticTest(0.2);
    CSampleWindow window;
    EXPECT_EQ(window.SetLength(3), 8);
    double m[CSampleWindow::MeanCount];
    window.Add(ToSample(breaths[0]));
    EXPECT_FALSE(window.Compute(m)) << "one breath only seeds";
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(window.Add(ToSample(breaths[i])), int(std::min<size_t>(i + 1, 3)));
        ASSERT_TRUE(window.Compute(m));
        const size_t first = i >= 3 ? i - 2 : 1;
        double v = 0, ti = 0;
        for (size_t j = first; j <= i; ++j) {
            v += breaths[j].volumeCounts / 102.4;
            ti += breaths[j].start.Seconds() - breaths[j - 1].end.Seconds();
        }
        const double n = double(i - first + 1);
        EXPECT_NEAR(m[CSampleWindow::Volume], v / n, 1e-12) << i;
        EXPECT_NEAR(m[CSampleWindow::TI], ti / n, 1e-12) << i;
    }
    window.Clear();
    window.Add(ToSample(breaths[0]));
    EXPECT_FALSE(window.Compute(m)) << "a cleared window forgets the breath that left it";
}
