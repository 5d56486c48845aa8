// Predicted exercise values: VO2 from the bicycle or treadmill equations with limits that enclose
// it, VE and BR from the ventilation reference, HR, and the circulation values (output and stroke
// volume per DuBois body surface).

#include "predict/PredictTorviParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

// Marks an absent result and, as the input V, an unknown ventilation. It must be compared exactly:
// it is so close to zero that the tolerance in ExpectNear would accept 0 in its place.
constexpr double None = -1e-100;

// An expected value with its limits, in the order the constructor of CPredictTorviParam takes
// them. The limits may coincide with the value, as they do for the four circulation entries.
struct Triple {
    double value, low, high;
};
using Entry = std::optional<Triple>; // nullopt: present with absent values

// One set of inputs in the order of SetData, followed by the eight expected entries in the order
// in which Init creates them.
struct Case {
    const char* who;
    int age;
    short height;
    double weight;
    int female;
    // VE is 30·V, so V 3 gives 90 with limits of 80 % and 120 %, 72 and 108. Without V there is
    // neither VE nor BR.
    double V;
    int bicycle;
    // With 0 the VO2 entry is still created but holds no value; HR and the circulation values do
    // not depend on it.
    int vo2Wanted;
    // BR follows from VE as 100·(VE - 20)/VE: for VE 60 it is 66.67. Its upper limit is 1.2 times
    // that and is not capped, so V 6 gives 106.67. CO and SV are CI and SVI times the body
    // surface, for example 5.794·1.99176 = 11.5403 and 60.6·1.99176 = 120.70.
    Entry vo2, ve, hr, br, ci, svi, co, sv;
};

// Worked out by hand from the equations (VO2 in l/min).
const Case Cases[] = {
    {"man, bicycle, V unknown", 40, 180, 80, 0, None, 1, 1,
     Triple{3.1994368, 2.687526912, 3.711346688}, std::nullopt, Triple{165.7, 149.13, 182.27}, std::nullopt,
     Triple{5.794, 5.794, 5.794}, Triple{60.6, 60.6, 60.6}, Triple{11.5402620588, 11.5402620588, 11.5402620588},
     Triple{120.700704308, 120.700704308, 120.700704308}},
    // 750·V exceeds P: the limits follow it, the lower one lowered to P.
    {"woman, bicycle, V 3", 50, 165, 60, 1, 3.0, 1, 1,
     Triple{1.53615, 1.53615, 2.61}, Triple{90, 72, 108}, Triple{157.1, 141.39, 172.81},
     Triple{77.7777777778, 62.2222222222, 93.3333333333}, Triple{6.024, 6.024, 6.024}, Triple{58, 58, 58},
     Triple{9.96842334549, 9.96842334549, 9.96842334549}, Triple{95.9775156106, 95.9775156106, 95.9775156106}},
    {"man, treadmill, V 2", 40, 180, 80, 0, 2.0, 0, 1,
     Triple{3.75480048, 3.09880048, 4.41080048}, Triple{60, 48, 72}, Triple{165.7, 149.13, 182.27},
     Triple{66.6666666667, 53.3333333333, 80}, Triple{5.794, 5.794, 5.794}, Triple{60.6, 60.6, 60.6},
     Triple{11.5402620588, 11.5402620588, 11.5402620588}, Triple{120.700704308, 120.700704308, 120.700704308}},
    {"man, treadmill, V 6", 40, 180, 80, 0, 6.0, 0, 1,
     Triple{3.75480048, 3.75480048, 5.156}, Triple{180, 144, 216}, Triple{165.7, 149.13, 182.27},
     Triple{88.8888888889, 71.1111111111, 106.666666667}, Triple{5.794, 5.794, 5.794}, Triple{60.6, 60.6, 60.6},
     Triple{11.5402620588, 11.5402620588, 11.5402620588}, Triple{120.700704308, 120.700704308, 120.700704308}},
    {"woman, treadmill, V unknown", 50, 165, 60, 1, None, 0, 1,
     Triple{1.81391584, 1.32191584, 2.30591584}, std::nullopt, Triple{157.1, 141.39, 172.81}, std::nullopt,
     Triple{6.024, 6.024, 6.024}, Triple{58, 58, 58}, Triple{9.96842334549, 9.96842334549, 9.96842334549},
     Triple{95.9775156106, 95.9775156106, 95.9775156106}},
    {"woman, treadmill, VO2 not wanted", 50, 165, 60, 1, None, 0, 0,
     std::nullopt, std::nullopt, Triple{157.1, 141.39, 172.81}, std::nullopt,
     Triple{6.024, 6.024, 6.024}, Triple{58, 58, 58}, Triple{9.96842334549, 9.96842334549, 9.96842334549},
     Triple{95.9775156106, 95.9775156106, 95.9775156106}},
    {"35 years", 35, 170, 70, 0, None, 0, 1,
     Triple{3.618371035, 3.044371035, 4.192371035}, std::nullopt, Triple{170, 153, 187}, std::nullopt,
     Triple{5.679, 5.679, 5.679}, Triple{61.9, 61.9, 61.9}, Triple{10.2533403388, 10.2533403388, 10.2533403388},
     Triple{111.759423661, 111.759423661, 111.759423661}},
};

void ExpectNear(double expected, double actual, const std::string& what)
{
    // The tolerance is relative for numbers above 1 and absolute below: 1.8e-7 for 182.27, but
    // 1e-9 for 0.5. This leaves room for the rounded decimals in the table.
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(PredictTorvi, EightEntriesWorkedOutByHand)
{
    // The order must match both the expected array below and the order in which Init adds the
    // entries, since all three are read with the same index.
    const char* names[] = {"VO2", "VE", "HR", "BR", "CI", "SVI", "CO", "SV"};
    for (const Case& c : Cases) {
        CPredictTorviParams params;
        params.SetData(c.age, c.height, c.weight, c.female, c.V, c.bicycle, c.vo2Wanted);
        params.Init();
        // Fatal, because the loop below reads eight entries by index.
        ASSERT_EQ(params.GetSize(), 8) << c.who;
        const Entry expected[] = {c.vo2, c.ve, c.hr, c.br, c.ci, c.svi, c.co, c.sv};
        for (int i = 0; i < 8; ++i) {
            const CPredictTorviParam* p = params.Get(i);
            const std::string what = std::string(c.who) + ", " + names[i];
            EXPECT_EQ(p->GetPredictName(), names[i]) << what;
            // An absent prediction keeps its place and its name in the list; its value and both
            // limits carry the mark. Positions therefore do not shift when V or VO2 is missing.
            if (!expected[i]) {
                EXPECT_EQ(p->GetPredictValue(), None) << what;
                EXPECT_EQ(p->GetPredictLowValue(), None) << what;
                EXPECT_EQ(p->GetPredictHighValue(), None) << what;
                continue;
            }
            ExpectNear(expected[i]->value, p->GetPredictValue(), what + " value");
            ExpectNear(expected[i]->low, p->GetPredictLowValue(), what + " low");
            ExpectNear(expected[i]->high, p->GetPredictHighValue(), what + " high");
        }
    }
}

TEST(PredictTorvi, InitRebuildsTheEntriesForNewData)
{
    CPredictTorviParams params;
    params.SetData(35, 170, 70, 0, 2.0, 1, 1);
    params.Init();
    // Shows that VE had a value after the first Init (30·2.0 = 60), so its absence after the
    // second one means the old entry was replaced.
    EXPECT_NE(params.Get(1)->GetPredictValue(), None);
    params.SetData(35, 170, 70, 0, None, 1, 0);
    params.Init();
    // Still 8 and not 16: a second Init replaces the entries and does not append to them.
    ASSERT_EQ(params.GetSize(), 8);
    EXPECT_EQ(params.Get(0)->GetPredictValue(), None);
    EXPECT_EQ(params.Get(1)->GetPredictValue(), None);
    EXPECT_EQ(params.Get(2)->GetPredictValue(), 170.0);
}

TEST(PredictTorvi, FindValueTakesTheLastEntryOfTheNameThatHasAValue)
{
    CPredictTorviParams params;
    params.SetData(35, 170, 70, 0, None, 1, 0); // no VO2, no VE
    params.Init();
    EXPECT_EQ(params.FindValue("HR"), 170.0);
    EXPECT_EQ(params.FindValue("VO2"), None);
    // A name that is not in the list gives the same answer as an entry without a value, so callers
    // cannot tell the two cases apart.
    EXPECT_EQ(params.FindValue("VO2/Kg"), None);
    // Three HR entries now exist, in the order 170, 150 and absent. The search skips the last
    // because it has no value and returns 150, not the 170 from Init.
    params.CObArray::Add(new CPredictTorviParam("HR", 150, 140, 160));
    params.CObArray::Add(new CPredictTorviParam("HR", None, None, None));
    EXPECT_EQ(params.FindValue("HR"), 150.0);
}

} // namespace
