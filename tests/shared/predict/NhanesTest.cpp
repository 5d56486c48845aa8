// NHANES III equations for each group, sex and age band, at the band edges and the extremes.
// Expected values were worked out by hand: predicted b0 + b1·A + b2·A² + b3·H², SD = (predicted -
// lower limit) / 1.645. African-American men's FEV 6 from 20 years has b0 = -0.0547 (Hankinson 1999).

#include "PredictAccess.h"

#include "parameters/TestIds.h"

namespace {

// One subject and parameter with the expected prediction and SD. There is no z-score field,
// because these equations do not supply one.
struct NhanesCase {
    // A pointer to the author's method, so one loop can run all groups. Each row calls its method
    // directly, without regard to which authors are enabled.
    CPredictAuthor::Function function;
    // Also decides where the age bands meet: men change equations between 19 and 20, women between
    // 17 and 18. The rows therefore use those pairs of ages at one height, which makes a band
    // shifted by a year visible.
    int male;
    int age;
    int height;
    int param;
    // For the ratios, FV 6 and 16, this is a percentage that falls in a straight line with age and
    // does not depend on height. Men's FV 6 goes from 84.576 at 20 to 77.666 at 70, which is 6.91
    // / 50 = 0.1382 a year.
    double value;
    // The lower limit differs from the prediction only in the H² coefficient, so for volumes and
    // flows the SD grows with height squared and not with age. Men's FV 1 has 0.18323 at 110 cm;
    // times 178² / 110² = 2.6185 that gives 0.47979, the value listed for both 19 and 20 years.
    // For the ratios the SD is one constant for each sex.
    double sd;
};

// Each group has four subjects: a child of 5, one on each side of the band edge, and an adult of
// 90. African-American men have one more row, FV 4 at 60 years, which tests the intercept named at
// the top at a further adult age. The ratio rows come last and use Hankinson, the only method here
// that answers them.
const NhanesCase NhanesCases[] = {
// author, male, age, height, parameter, predicted, SD
    {&TestPredict::Hanes, 1, 5, 110, 1, 0.867183, 0.183228571429},
    {&TestPredict::Hanes, 1, 5, 110, 4, 1.201173, 0.210738601824},
    {&TestPredict::Hanes, 1, 5, 110, 7, 1.229857, 0.216770212766},
    {&TestPredict::Hanes, 1, 5, 110, 20, 2.134727, 0.538946504559},
    {&TestPredict::Hanes, 1, 5, 110, 30, 0.862395, 0.371532522796},
    {&TestPredict::Hanes, 1, 19, 178, 1, 4.55756732, 0.479786285714},
    {&TestPredict::Hanes, 1, 19, 178, 4, 5.42234292, 0.551821641337},
    {&TestPredict::Hanes, 1, 19, 178, 7, 5.42729428, 0.567615489362},
    {&TestPredict::Hanes, 1, 19, 178, 20, 9.70666508, 1.41123810334},
    {&TestPredict::Hanes, 1, 19, 178, 30, 4.8398198, 0.972862516717},
    {&TestPredict::Hanes, 1, 20, 178, 1, 4.69181032, 0.479786285714},
    {&TestPredict::Hanes, 1, 20, 178, 4, 5.61648592, 0.551821641337},
    {&TestPredict::Hanes, 1, 20, 178, 7, 5.61803128, 0.567615489362},
    {&TestPredict::Hanes, 1, 20, 178, 20, 10.09566008, 1.41123810334},
    {&TestPredict::Hanes, 1, 20, 178, 30, 4.9793098, 0.972862516717},
    {&TestPredict::Hanes, 1, 90, 170, 1, 2.078222, 0.437628571429},
    {&TestPredict::Hanes, 1, 90, 170, 4, 2.826732, 0.503334346505},
    {&TestPredict::Hanes, 1, 90, 170, 7, 3.064838, 0.517740425532},
    {&TestPredict::Hanes, 1, 90, 170, 20, 5.181118, 1.28723586626},
    {&TestPredict::Hanes, 1, 90, 170, 30, 1.194805, 0.887379331307},
    {&TestPredict::Hanes, 0, 5, 108, 1, 0.79674344, 0.156914480243},
    {&TestPredict::Hanes, 0, 5, 108, 4, 0.8135328, 0.182086030395},
    {&TestPredict::Hanes, 0, 5, 108, 7, 0.8156216, 0.185560413374},
    {&TestPredict::Hanes, 0, 5, 108, 20, 1.16503672, 0.459114893617},
    {&TestPredict::Hanes, 0, 5, 108, 30, 0.52773048, 0.331839027356},
    {&TestPredict::Hanes, 0, 17, 163, 1, 3.29466224, 0.357429768997},
    {&TestPredict::Hanes, 0, 17, 163, 4, 3.74390755, 0.41476712462},
    {&TestPredict::Hanes, 0, 17, 163, 7, 3.73371735, 0.422681294833},
    {&TestPredict::Hanes, 0, 17, 163, 20, 6.76967487, 1.04580106383},
    {&TestPredict::Hanes, 0, 17, 163, 30, 3.82535758, 0.755884012158},
    {&TestPredict::Hanes, 0, 18, 163, 1, 3.35983624, 0.357429768997},
    {&TestPredict::Hanes, 0, 18, 163, 4, 3.81096755, 0.41476712462},
    {&TestPredict::Hanes, 0, 18, 163, 7, 3.79367735, 0.422681294833},
    {&TestPredict::Hanes, 0, 18, 163, 20, 6.78814487, 1.04580106383},
    {&TestPredict::Hanes, 0, 18, 163, 30, 3.81452758, 0.755884012158},
    {&TestPredict::Hanes, 0, 90, 155, 1, 1.298914, 0.3232056231},
    {&TestPredict::Hanes, 0, 90, 155, 4, 1.67139875, 0.375052887538},
    {&TestPredict::Hanes, 0, 90, 155, 7, 1.80830375, 0.382209270517},
    {&TestPredict::Hanes, 0, 90, 155, 20, 3.29397575, 0.945664893617},
    {&TestPredict::Hanes, 0, 90, 155, 30, 0.7108255, 0.683507598784},
    {&TestPredict::HanesMexicanAmerican, 1, 5, 110, 1, 0.900659, 0.179035866261},
    {&TestPredict::HanesMexicanAmerican, 1, 5, 110, 4, 1.11319, 0.20676656535},
    {&TestPredict::HanesMexicanAmerican, 1, 5, 110, 7, 1.088958, 0.211547720365},
    {&TestPredict::HanesMexicanAmerican, 1, 5, 110, 20, 2.088028, 0.618607902736},
    {&TestPredict::HanesMexicanAmerican, 1, 5, 110, 30, 0.918483, 0.40110212766},
    {&TestPredict::HanesMexicanAmerican, 1, 19, 178, 1, 4.70568236, 0.468807635258},
    {&TestPredict::HanesMexicanAmerican, 1, 19, 178, 4, 5.4839916, 0.54142081459},
    {&TestPredict::HanesMexicanAmerican, 1, 19, 178, 7, 5.47059832, 0.553940328267},
    {&TestPredict::HanesMexicanAmerican, 1, 19, 178, 20, 10.13752912, 1.61983246201},
    {&TestPredict::HanesMexicanAmerican, 1, 19, 178, 30, 5.22693532, 1.05029089362},
    {&TestPredict::HanesMexicanAmerican, 1, 20, 178, 1, 4.83055136, 0.468807635258},
    {&TestPredict::HanesMexicanAmerican, 1, 20, 178, 4, 5.6561256, 0.54142081459},
    {&TestPredict::HanesMexicanAmerican, 1, 20, 178, 7, 5.63363932, 0.553940328267},
    {&TestPredict::HanesMexicanAmerican, 1, 20, 178, 20, 10.50719212, 1.61983246201},
    {&TestPredict::HanesMexicanAmerican, 1, 20, 178, 30, 5.33232532, 1.05029089362},
    {&TestPredict::HanesMexicanAmerican, 1, 90, 170, 1, 2.360456, 0.427614589666},
    {&TestPredict::HanesMexicanAmerican, 1, 90, 170, 4, 3.15746, 0.493847416413},
    {&TestPredict::HanesMexicanAmerican, 1, 90, 170, 7, 3.112347, 0.505266869301},
    {&TestPredict::HanesMexicanAmerican, 1, 90, 170, 20, 5.069727, 1.47750151976},
    {&TestPredict::HanesMexicanAmerican, 1, 90, 170, 30, 1.416797, 0.958004255319},
    {&TestPredict::HanesMexicanAmerican, 0, 5, 108, 1, 0.77804256, 0.160530674772},
    {&TestPredict::HanesMexicanAmerican, 0, 5, 108, 4, 0.78557384, 0.18619856535},
    {&TestPredict::HanesMexicanAmerican, 0, 5, 108, 7, 0.78600344, 0.189743854103},
    {&TestPredict::HanesMexicanAmerican, 0, 5, 108, 20, 1.37978292, 0.538316644377},
    {&TestPredict::HanesMexicanAmerican, 0, 5, 108, 30, 0.7505854, 0.355663367781},
    {&TestPredict::HanesMexicanAmerican, 0, 17, 163, 1, 3.36839626, 0.365666966565},
    {&TestPredict::HanesMexicanAmerican, 0, 17, 163, 4, 3.80307314, 0.424134917933},
    {&TestPredict::HanesMexicanAmerican, 0, 17, 163, 7, 3.80948974, 0.432210601824},
    {&TestPredict::HanesMexicanAmerican, 0, 17, 163, 20, 6.90558807, 1.22621184195},
    {&TestPredict::HanesMexicanAmerican, 0, 17, 163, 30, 3.9995159, 0.810152607903},
    {&TestPredict::HanesMexicanAmerican, 0, 18, 163, 1, 3.43344426, 0.365666966565},
    {&TestPredict::HanesMexicanAmerican, 0, 18, 163, 4, 3.87955514, 0.424134917933},
    {&TestPredict::HanesMexicanAmerican, 0, 18, 163, 7, 3.88449174, 0.432210601824},
    {&TestPredict::HanesMexicanAmerican, 0, 18, 163, 20, 6.91908307, 1.22621184195},
    {&TestPredict::HanesMexicanAmerican, 0, 18, 163, 30, 3.9894969, 0.810152607903},
    {&TestPredict::HanesMexicanAmerican, 0, 90, 155, 1, 1.3973985, 0.330654103343},
    {&TestPredict::HanesMexicanAmerican, 0, 90, 155, 4, 1.7310665, 0.383523708207},
    {&TestPredict::HanesMexicanAmerican, 0, 90, 155, 7, 1.9002015, 0.390826139818},
    {&TestPredict::HanesMexicanAmerican, 0, 90, 155, 20, 2.84467075, 1.10880121581},
    {&TestPredict::HanesMexicanAmerican, 0, 90, 155, 30, 0.6218025, 0.73257993921},
    {&TestPredict::HanesAfricanAmerican, 1, 5, 110, 1, 0.714024, 0.193673556231},
    {&TestPredict::HanesAfricanAmerican, 1, 5, 110, 4, 0.911084, 0.215519756839},
    {&TestPredict::HanesAfricanAmerican, 1, 5, 110, 7, 0.934378, 0.218682674772},
    {&TestPredict::HanesAfricanAmerican, 1, 5, 110, 20, 2.093143, 0.617504559271},
    {&TestPredict::HanesAfricanAmerican, 1, 5, 110, 30, 0.718781, 0.415004255319},
    {&TestPredict::HanesAfricanAmerican, 1, 19, 178, 1, 3.94857296, 0.507136607903},
    {&TestPredict::HanesAfricanAmerican, 1, 19, 178, 4, 4.58653536, 0.564341155015},
    {&TestPredict::HanesAfricanAmerican, 1, 19, 178, 7, 4.61169912, 0.572623294833},
    {&TestPredict::HanesAfricanAmerican, 1, 19, 178, 20, 9.63966972, 1.61694334347},
    {&TestPredict::HanesAfricanAmerican, 1, 19, 178, 30, 4.49142324, 1.08669378723},
    {&TestPredict::HanesAfricanAmerican, 1, 20, 178, 1, 4.05968696, 0.507136607903},
    {&TestPredict::HanesAfricanAmerican, 1, 20, 178, 4, 4.72786436, 0.564341155015},
    {&TestPredict::HanesAfricanAmerican, 1, 60, 175, 4, 3.70828125, 0.545478723404},
    {&TestPredict::HanesAfricanAmerican, 1, 20, 178, 7, 4.75726812, 0.572623294833},
    {&TestPredict::HanesAfricanAmerican, 1, 20, 178, 20, 10.06948772, 1.61694334347},
    {&TestPredict::HanesAfricanAmerican, 1, 20, 178, 30, 4.61456324, 1.08669378723},
    {&TestPredict::HanesAfricanAmerican, 1, 90, 170, 1, 2.076066, 0.462575683891},
    {&TestPredict::HanesAfricanAmerican, 1, 90, 170, 4, 2.790681, 0.514753799392},
    {&TestPredict::HanesAfricanAmerican, 1, 90, 170, 7, 3.019227, 0.522308206687},
    {&TestPredict::HanesAfricanAmerican, 1, 90, 170, 20, 6.451137, 1.4748662614},
    {&TestPredict::HanesAfricanAmerican, 1, 90, 170, 30, 1.356729, 0.991208510638},
    {&TestPredict::HanesAfricanAmerican, 0, 5, 108, 1, 0.59202744, 0.163083282675},
    {&TestPredict::HanesAfricanAmerican, 0, 5, 108, 4, 0.81284008, 0.187829398176},
    {&TestPredict::HanesAfricanAmerican, 0, 5, 108, 7, 0.82610384, 0.190736534954},
    {&TestPredict::HanesAfricanAmerican, 0, 5, 108, 20, 1.88212344, 0.537891209726},
    {&TestPredict::HanesAfricanAmerican, 0, 5, 108, 30, 0.34583808, 0.368142784195},
    {&TestPredict::HanesAfricanAmerican, 0, 17, 163, 1, 2.90450374, 0.371481458967},
    {&TestPredict::HanesAfricanAmerican, 0, 17, 163, 4, 3.24151993, 0.427849732523},
    {&TestPredict::HanesAfricanAmerican, 0, 17, 163, 7, 3.24256614, 0.434471793313},
    {&TestPredict::HanesAfricanAmerican, 0, 17, 163, 20, 6.79026474, 1.22524275988},
    {&TestPredict::HanesAfricanAmerican, 0, 17, 163, 30, 3.66543868, 0.838579015198},
    {&TestPredict::HanesAfricanAmerican, 0, 18, 163, 1, 2.96260574, 0.371481458967},
    {&TestPredict::HanesAfricanAmerican, 0, 18, 163, 4, 3.32185793, 0.427849732523},
    {&TestPredict::HanesAfricanAmerican, 0, 18, 163, 7, 3.32169814, 0.434471793313},
    {&TestPredict::HanesAfricanAmerican, 0, 18, 163, 20, 6.95402674, 1.22524275988},
    {&TestPredict::HanesAfricanAmerican, 0, 18, 163, 30, 3.67755468, 0.838579015198},
    {&TestPredict::HanesAfricanAmerican, 0, 90, 155, 1, 1.0086515, 0.335911854103},
    {&TestPredict::HanesAfricanAmerican, 0, 90, 155, 4, 1.22385425, 0.386882826748},
    {&TestPredict::HanesAfricanAmerican, 0, 90, 155, 7, 1.3008415, 0.392870820669},
    {&TestPredict::HanesAfricanAmerican, 0, 90, 155, 20, 2.3551765, 1.10792492401},
    {&TestPredict::HanesAfricanAmerican, 0, 90, 155, 30, 0.728523, 0.75828449848},
// ratios
    {&TestPredict::Hankinson, 1, 20, 178, 6, 84.576, 5.45167173252},
    {&TestPredict::Hankinson, 1, 20, 178, 16, 83.934, 5.88328267477},
    {&TestPredict::Hankinson, 1, 70, 170, 6, 77.666, 5.45167173252},
    {&TestPredict::Hankinson, 1, 70, 170, 16, 73.604, 5.88328267477},
    {&TestPredict::Hankinson, 0, 17, 163, 6, 87.4499, 5.34954407295},
    {&TestPredict::Hankinson, 0, 17, 163, 16, 87.1965, 5.9537993921},
    {&TestPredict::Hankinson, 0, 60, 160, 6, 80.729, 5.34954407295},
    {&TestPredict::Hankinson, 0, 60, 160, 16, 78.059, 5.9537993921},
};

// Calls the equations directly, so a failure points to a coefficient or a band and not to the
// choice of author. Prediction and SD come from one call, as they must belong to the same
// equation.
TEST(PredictNhanes, GivesThePublishedValueAndSdForEachGroupSexAndBand)
{
    for (const NhanesCase& c : NhanesCases) {
        // Age, height and sex are fixed when the engine is made, hence one engine for each row.
        // The third argument stays at 70 throughout, as the equations use only age and height.
        TestPredict engine(c.age, c.height, 70, c.male);
        // Names sex, age, height and parameter but not the group. Rows of different groups can
        // share this text, so compare the expected value to find the failing row.
        const std::string what = std::string(c.male ? "man " : "woman ") + std::to_string(c.age) + " y " +
                                 std::to_string(c.height) + " cm, FV " + std::to_string(c.param);
        double sd = 0;
        // An arbitrary marker that no equation would produce. The methods must leave it alone,
        // which differs from the SD: that one is written even when there is no answer.
        double sr = 777;
        // Passes both output addresses, so the SD is filled in by the same call whose result is
        // checked.
        ExpectValue(c.value, engine.Call(c.function, TID_FV, c.param, &sd, &sr), what);
        ExpectValue(c.sd, sd, what + " (SD)");
        EXPECT_EQ(sr, 777) << what << ": NHANES has no standardised residual";
    }
}

TEST(PredictNhanes, HankinsonIsTheCaucasianSetWithTheRatios)
{
    // A man of 40 lies well inside the adult band. Band edges are left to the table test, since
    // here only the agreement of two methods matters.
    TestPredict engine(40, 178, 80, 1);
    for (int p : {1, 4, 7, 20, 30}) {
        double sdH = 0, sdN = 0;
        // Exact equality is intended: both methods should evaluate the same equation with the same
        // coefficients, so even a difference in the last digit would mean they had come apart.
        EXPECT_EQ(engine.Hankinson(TID_FV, p, &sdH, nullptr), engine.Hanes(TID_FV, p, &sdN, nullptr)) << p;
        EXPECT_EQ(sdH, sdN) << p;
    }
    // The ratios are what sets the two methods apart. They belong to Hankinson alone, and the
    // other group methods must refuse them instead of lending a Caucasian value.
    for (int p : {6, 16}) {
        EXPECT_NE(engine.Hankinson(TID_FV, p, nullptr, nullptr), CPredict::NoValue) << p;
        // Starts at 0 so that the check below can tell a written NoValue from an untouched
        // variable. A refused request must overwrite the SD, or a caller could go on using one
        // from an earlier parameter.
        double sd = 0;
        EXPECT_EQ(engine.Hanes(TID_FV, p, &sd, nullptr), CPredict::NoValue) << p;
        EXPECT_EQ(sd, CPredict::NoValue);
        EXPECT_EQ(engine.HanesMexicanAmerican(TID_FV, p, nullptr, nullptr), CPredict::NoValue) << p;
        EXPECT_EQ(engine.HanesAfricanAmerican(TID_FV, p, nullptr, nullptr), CPredict::NoValue) << p;
    }
}

TEST(PredictNhanes, OtherMixedIsNineTenthsOfCaucasianWithItsSd)
{
    // Both sexes run through all six ages. 17 and 18 lie on either side of the women's band edge,
    // 19 and 20 on either side of the men's, so the factor is checked with the child and the adult
    // equations.
    for (int male : {0, 1})
        for (int age : {8, 17, 18, 19, 20, 75}) {
            TestPredict engine(age, 160, 60, male);
            for (int p : {1, 4, 7, 20, 30}) {
                double sdC = 0, sdO = 0;
                // Computed first and kept, so the expected value comes from the Caucasian method
                // itself. A corrected coefficient there needs no change in this test.
                const double caucasian = engine.Hanes(TID_FV, p, &sdC, nullptr);
                // The factor applies to the prediction only. A Caucasian prediction of 4.69181
                // becomes 4.22263. The comparison allows a few units in the last place, because
                // multiplying at another point of the formula may round differently.
                EXPECT_DOUBLE_EQ(engine.HanesOther(TID_FV, p, &sdO, nullptr), 0.9 * caucasian);
                // The SD is taken over without the factor, so it must be identical. Scaling it by
                // 0.9 as well would narrow the normal range for this group.
                EXPECT_EQ(sdO, sdC);
            }
        }
}

TEST(PredictNhanes, AnswersOnlyForTheFlowVolumeTestAndItsParameters)
{
    TestPredict engine(40, 178, 80, 1);
    // Tries the numbers 0 to 60, so that both a lost parameter and an unexpected one are found.
    for (int p = 0; p < 61; ++p) {
        // 6 and 16 are absent on purpose: they are ratios, and Hanes does not answer them.
        const bool listed = p == 1 || p == 4 || p == 7 || p == 20 || p == 30;
        // Both output pointers are null here, so this also checks that a caller who wants only the
        // prediction may leave them out.
        EXPECT_EQ(engine.Hanes(TID_FV, p, nullptr, nullptr) != CPredict::NoValue, listed) << p;
        // The test id is checked as well as the number. The five listed parameters must be refused
        // when they are asked for under another test.
        EXPECT_EQ(engine.Hanes(TID_SPIRO, p, nullptr, nullptr), CPredict::NoValue) << p;
        // Hankinson is checked separately because it also answers the ratios: 6 and 16 must give
        // nothing outside the flow-volume test either.
        EXPECT_EQ(engine.Hankinson(TID_NFV, p, nullptr, nullptr), CPredict::NoValue) << p;
    }
}

} // namespace
