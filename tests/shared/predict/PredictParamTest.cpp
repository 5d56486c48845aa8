// Predicted-value sets: every parameter of the application kind's templates looked up once, laid
// out by the template map's offsets; the spirometry program's copies and derived ratios.

#include "PredictAccess.h"
#include "shared/parameters/TolmarApp.h"

#include "parameters/TestIds.h"
#include "parameters/TestTemplate.h"
#include "predict/PredictParamBV.h"

#include <memory>

namespace {

// The mark for an absent value or SD. The tests compare it exactly, so an absent entry differs
// from a small number or zero.
constexpr double None = CPredict::NoValue;

// The protected operations, for setting up values by hand.
class TestParamBV : public CPredictParamBV {
public:
    using CPredictParamBV::At;
    using CPredictParamBV::CalculateTestParams;
    using CPredictParamBV::CopyEqual;
    using CPredictParamBV::StdDevAt;
};

class PredictParamTest : public TolmarAppTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before Start. The tests read the template map through
        // m_app, and Init returns 0 when there is no application.
        TolmarAppTest::SetUp();
        Start(1);
    }
};

TEST(PredictParam, WithoutAnApplicationEverythingIsAbsent)
{
    // This test is a plain TEST without the fixture, so no application is started. The check stops
    // it if one is still registered, because Init would then have templates to fill from.
    ASSERT_EQ(KelmGetApp(), nullptr);
    TestPredict engine(40, 180, 80, 1);
    CPredictParam values;
    // Init reports the missing application by returning 0. The queries after it must still be
    // callable and answer with the absent mark or a null record.
    EXPECT_EQ(values.Init(&engine), 0);
    EXPECT_FALSE(values.Has(TID_FV, 1));
    EXPECT_EQ(values.GetAt(TID_FV, 1), None);
    EXPECT_EQ(values.GetStdDevAt(TID_FV, 1), None);
    EXPECT_EQ(values.Get(TID_FV), nullptr);
}

// ERS, man of 40 years and 180 cm, to two decimals: FEV 1 = 0.043·180 - 0.029·40 - 2.49 = 4.09,
// FVC EX = 0.0576·180 - 0.026·40 - 4.34 = 4.988, Spiro VC = 0.061·180 - 0.028·40 - 4.65 = 5.21,
// PEF = 0.0614·180 - 0.043·40 + 0.15 = 9.482.
TEST_F(PredictParamTest, ValuesSDsAndAuthorsOfEveryTemplate)
{
    TestPredict engine(40, 180, 80, 1);
    CPredictParam values;
    ASSERT_EQ(values.Init(&engine), 1);

    // One expected lookup: the test ID, the parameter's index within that test, then the value and
    // its SD.
    struct Case {
        const CString& test;
        int index;
        double value;
        double sd;
    };
    // The expected values are the equation results after rounding to two decimals: 4.988 is stored
    // as 4.99 and 9.482 as 9.48. A set that kept the unrounded results would fail here.
    const Case cases[] = {
        {TID_FV, 1, 4.09, 0.51},
        {TID_FV, 7, 4.99, 0.61},
        {TID_FV, 20, 9.48, 1.21},
        {TID_SPIRO, 0, 5.21, 0.56},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.test) + " " + std::to_string(c.index);
        EXPECT_TRUE(values.Has(c.test, c.index)) << what;
        EXPECT_DOUBLE_EQ(values.GetAt(c.test, c.index), c.value) << what;
        EXPECT_TRUE(values.HasStdDev(c.test, c.index)) << what;
        EXPECT_DOUBLE_EQ(values.GetStdDevAt(c.test, c.index), c.sd) << what;
    }

    // One test's record: the same values, SDs behind, authors, precision.
    std::unique_ptr<CParamPred> fv(values.Get(TID_FV));
    // Get hands the record to the caller, hence the unique_ptr. For a test outside the kind's
    // templates it returns null, so the pointer is checked before use.
    ASSERT_NE(fv, nullptr);
    EXPECT_STREQ(fv->GetTestID(), "FV");
    // With 61 parameters the valid indices run from 0 to 60. The lookups of 61 and -1 further down
    // are therefore the nearest ones outside the range.
    ASSERT_EQ(fv->GetSize(), 61);
    ASSERT_NE(fv->GetNext(), nullptr);
    EXPECT_EQ(fv->GetPrecision(), 2);
    for (int i = 0; i < fv->GetSize(); ++i) {
        EXPECT_EQ(fv->GetAt(i), values.GetAt(TID_FV, i)) << i;
        // The SDs form a second record of the same layout, reached through GetNext, so one index
        // serves both. Absent entries compare equal too, since both sides hold the same mark.
        EXPECT_EQ(fv->GetNext()->GetAt(i), values.GetStdDevAt(TID_FV, i)) << i;
    }
    EXPECT_STREQ(fv->GetAuthor(1), "E");
    EXPECT_STREQ(fv->GetAuthor(20), "E");
    std::unique_ptr<CParamPred> spiro(values.Get(TID_SPIRO));
    ASSERT_NE(spiro, nullptr);
    EXPECT_DOUBLE_EQ(spiro->GetAt(0), 5.21);
    EXPECT_STREQ(spiro->GetAuthor(0), "E");

    // References outside the kind's templates.
    EXPECT_EQ(values.GetAt(TID_FV, 61), None);
    EXPECT_EQ(values.GetAt(TID_FV, -1), None);
    // An ID without a template here and an ID that does not exist are treated alike: both read as
    // absent, and neither is an error.
    EXPECT_FALSE(values.Has(TID_ANTERIOR, 0));
    EXPECT_EQ(values.GetAt("Nope", 0), None);
    EXPECT_EQ(values.Get(TID_ANTERIOR), nullptr);

    // Reset(false) clears the values and leaves the SDs; Reset(true) clears the SDs as well. The
    // order matters, because after Reset(true) the surviving SD could no longer be seen.
    values.Reset(false);
    EXPECT_FALSE(values.Has(TID_FV, 1));
    EXPECT_TRUE(values.HasStdDev(TID_FV, 1));
    values.Reset(true);
    EXPECT_FALSE(values.HasStdDev(TID_FV, 1));
}

TEST_F(PredictParamTest, AnUnknownAgeGivesNoValueAnywhere)
{
    TestPredict engine(CPredict::UnknownAge, 180, 80, 1);
    CPredictParam values;
    // Having no predicted value at all is not a failure: Init still returns 1 and the set is
    // simply empty.
    ASSERT_EQ(values.Init(&engine), 1);
    CTestTemplateMap& map = *m_app->GetTestTemplateMap();
    // Counts the parameters visited, so that the comparison with GetAllParamCount shows the loops
    // skipped no template and no index.
    int checked = 0;
    for (int t = 0; t < map.GetTestCount(); ++t) {
        const char* id = map.TestIndexToTestID(t);
        for (int i = 0; i < map.Get(id)->GetParamCount(); ++i, ++checked)
            EXPECT_FALSE(values.Has(id, i)) << id << " " << i;
    }
    EXPECT_EQ(checked, map.GetAllParamCount());
}

// ERS FEV 1 of a man of 95 years and 120 cm: 0.043·120 - 0.029·95 - 2.49 = -0.085.
TEST_F(PredictParamTest, ANegativePredictedValueIsAbsentWithItsSD)
{
    TestPredict engine(95, 120, 40, 1);
    CString author;
    double sd = None;
    // The engine itself does deliver the negative value and an SD for it. That proves the absence
    // checked below comes from the set's own filtering and not from a failed lookup.
    ASSERT_LT(engine.LookUp(TID_FV, 1, author, &sd, nullptr), 0.0);
    ASSERT_NE(sd, None);
    CPredictParam values;
    ASSERT_EQ(values.Init(&engine), 1);
    EXPECT_FALSE(values.Has(TID_FV, 1));
    EXPECT_FALSE(values.HasStdDev(TID_FV, 1));
    std::unique_ptr<CParamPred> fv(values.Get(TID_FV));
    ASSERT_NE(fv, nullptr);
    // The author goes together with the value and the SD, leaving an empty string and not a null
    // pointer.
    EXPECT_STREQ(fv->GetAuthor(1), "");
    // Each parameter is judged by itself: 0.0576·120 - 0.026·95 - 4.34 = 0.102 is positive, so it
    // stays although its neighbour is dropped.
    EXPECT_TRUE(values.Has(TID_FV, 7)) << "FVC EX = 0.102 stays";
}

TEST_F(PredictParamTest, SpirometrySetCopiesValuesThatMeanTheSame)
{
    TestPredict engine(40, 180, 80, 1);
    CPredictParamBV values;
    ASSERT_EQ(values.Init(&engine), 1);
    std::unique_ptr<CParamPred> fv(values.Get(TID_FV));
    std::unique_ptr<CParamPred> spiro(values.Get(TID_SPIRO));
    ASSERT_TRUE(fv && spiro);
    struct Same {
        const CString& test;
        int index;
    };
    // Spiro VC everywhere a VC is meant.
    for (const Same& s : {Same{TID_FV, 10}, Same{TID_FV, 11}, Same{TID_FV, 52}, Same{TID_DIFSB, 0},
                          Same{TID_FRC, 6}, Same{TID_BODY, 8}}) {
        // The copies carry the value and the SD of Spiro VC, across different tests and at
        // different indices. Init alone makes them; the test calls no copy step itself.
        EXPECT_DOUBLE_EQ(values.GetAt(s.test, s.index), 5.21) << s.test << " " << s.index;
        EXPECT_DOUBLE_EQ(values.GetStdDevAt(s.test, s.index), 0.56) << s.test << " " << s.index;
    }
    EXPECT_STREQ(fv->GetAuthor(10), "E");
    EXPECT_STREQ(fv->GetAuthor(11), "E");
    // Spiro FEV 1 is FV FEV 1.
    EXPECT_DOUBLE_EQ(spiro->GetAt(7), 4.09);
    EXPECT_DOUBLE_EQ(spiro->GetNext()->GetAt(7), 0.51);
    EXPECT_STREQ(spiro->GetAuthor(7), "E");
}

// Values set by hand on an empty set (no author answers an unknown age).
class SpiroSetByHandTest : public PredictParamTest {
protected:
    void SetUp() override
    {
        PredictParamTest::SetUp();
        // Init needs the started application, so it runs here after the base SetUp and not in a
        // constructor. If it fails, the test body is not run.
        ASSERT_EQ(values.Init(&engine), 1);
    }
    void Put(const CString& test, int i, double v, double sd = None)
    {
        // At and StdDevAt give access to the stored entries themselves. Leaving out sd stores the
        // absent mark, so a second Put on the same entry also removes its earlier SD.
        values.At(test, i) = v;
        values.StdDevAt(test, i) = sd;
    }

    // Declared before the set, so it is destroyed after it; the set is given its address in Init.
    TestPredict engine{CPredict::UnknownAge, 180, 80, 1};
    TestParamBV values;
};

TEST_F(SpiroSetByHandTest, BodyLungVolumesOfTheirOwnAreKept)
{
    Put(TID_BODY, 7, 7.0, 0.7);    // TLC of the body box's own
    Put(TID_DIFSB, 4, 6.5, 0.65);  // TLC
    Put(TID_DIFSB, 2, 2.0, 0.41);  // RV
    Put(TID_DIFSB, 3, 3.1, 0.6);   // FRC
    Put(TID_SPIRO, 2, 1.4, 0.3);   // ERV
    values.CopyEqual();
    // There are two candidates for the TLC, 7.0 here and 6.5 from diffusion. The existing entry
    // wins with its own SD of 0.7, so value and SD are not mixed from two sources.
    EXPECT_EQ(values.GetAt(TID_BODY, 7), 7.0);
    EXPECT_EQ(values.GetStdDevAt(TID_BODY, 7), 0.7);
    // This entry was empty, so it is filled from the diffusion RV, 2.0 with SD 0.41.
    EXPECT_EQ(values.GetAt(TID_BODY, 11), 2.0);
    EXPECT_EQ(values.GetStdDevAt(TID_BODY, 11), 0.41);
    EXPECT_EQ(values.GetAt(TID_BODY, 12), 3.1) << "ITGV from the diffusion FRC";
    // RV 2.0 and TLC 6.5 are both there, but CopyEqual derives no ratio. The ratio would first
    // have to be calculated.
    EXPECT_FALSE(values.Has(TID_BODY, 13)) << "no RV % TLC to copy";
    EXPECT_EQ(values.GetAt(TID_BODY, 10), 1.4);
    EXPECT_EQ(values.GetAt(TID_FV, 12), 1.4);
    // Copies that are not guarded overwrite, absent values too.
    Put(TID_FV, 10, 9.9, 0.9);
    // Spiro VC is absent in this set, and the copy passes that absence on: 9.9 and its SD of 0.9
    // are gone afterwards.
    values.CopyEqual();
    EXPECT_FALSE(values.Has(TID_FV, 10));
    EXPECT_FALSE(values.HasStdDev(TID_FV, 10));
}

TEST_F(SpiroSetByHandTest, DerivedRatios)
{
    Put(TID_DIFSB, 4, 6.5);  // TLC
    Put(TID_DIFSB, 2, 2.0);  // RV
    Put(TID_DIFSB, 3, 3.0);  // FRC
    Put(TID_FRC, 0, 6.0);    // TLC
    Put(TID_FRC, 1, 1.5);    // FRC below RV
    Put(TID_FRC, 2, 2.4);    // RV
    // Calculating from RV and TLC would give 100·2.4/6.0 = 40, so the 41 that is still there
    // afterwards shows the given ratio was kept.
    Put(TID_FRC, 4, 41.0);   // RV%TLC given
    Put(TID_BP, 2, 9.0);     // MV
    Put(TID_BP, 6, 0.5);     // TV/TI
    Put(TID_BP, 7, 0.3);     // P 0.1
    Put(TID_BODY, 0, 0.25);  // R tot
    Put(TID_BODY, 12, 3.2);  // ITGV
    Put(TID_BODY, 5, 9.0);   // SR tot: recomputed
    values.CalculateTestParams();
    EXPECT_DOUBLE_EQ(values.GetAt(TID_DIFSB, 5), 100.0 * 2.0 / 6.5);
    EXPECT_DOUBLE_EQ(values.GetAt(TID_DIFSB, 6), 100.0 * 3.0 / 6.5);
    EXPECT_EQ(values.GetAt(TID_FRC, 4), 41.0) << "only if unset";
    // 1.5 of 6.0 would be 25 %, but an FRC smaller than the RV of 2.4 is implausible, so the ratio
    // is left absent.
    EXPECT_FALSE(values.Has(TID_FRC, 3)) << "FRC below RV";
    // 0.3/0.5 = 0.6, and the next entry is 9.0/0.3 = 30.
    EXPECT_DOUBLE_EQ(values.GetAt(TID_BP, 9), 0.6);
    EXPECT_DOUBLE_EQ(values.GetAt(TID_BP, 10), 30.0);
    // The product 0.25·3.2 = 0.8 replaces the 9.0 put in above, and the next entry is its
    // reciprocal, 1/0.8 = 1.25. Unlike the RV ratio, this value is overwritten when its inputs
    // exist.
    EXPECT_DOUBLE_EQ(values.GetAt(TID_BODY, 5), 0.8);
    EXPECT_DOUBLE_EQ(values.GetAt(TID_BODY, 6), 1.25);
    EXPECT_FALSE(values.HasStdDev(TID_DIFSB, 5)) << "SDs are not derived";
}

TEST_F(SpiroSetByHandTest, NoRatioOfAVolumeAboveTLC)
{
    Put(TID_DIFSB, 4, 6.5);  // TLC
    Put(TID_DIFSB, 2, 7.0);  // RV above TLC
    Put(TID_DIFSB, 3, 6.8);  // FRC above TLC
    // Dividing would give about 107.7 % for RV and 104.6 % for FRC. A part larger than the whole
    // leaves the ratio absent; it is not capped at 100.
    values.CalculateTestParams();
    EXPECT_FALSE(values.Has(TID_DIFSB, 5));
    EXPECT_FALSE(values.Has(TID_DIFSB, 6));
}

TEST_F(SpiroSetByHandTest, FlowVolumeAndSpirometryRatios)
{
    Put(TID_FV, 1, 4.0);   // FEV 1
    // The three volumes 5.0, 5.2 and 5.5 differ so that a ratio taken from the wrong one gives a
    // different number.
    Put(TID_FV, 7, 5.0);   // FVC EX
    Put(TID_FV, 9, 5.2);   // FVC IN
    Put(TID_FV, 10, 5.5);  // VC
    Put(TID_FV, 21, 8.0);  // MEF 75
    Put(TID_FV, 22, 5.0);  // MEF 50
    Put(TID_FV, 23, 2.0);  // MEF 25
    Put(TID_FV, 24, 1.0);  // MEF 50 % FVC EX: recomputed
    Put(TID_FV, 27, 3.0);  // MEF 25 % VC given
    values.CalculateFV();
    // 100·5.0/5.0 = 100 replaces the 1.0 set above. Entry 27 is treated the other way: 100·2.0/5.5
    // would be about 36.4, yet the given 3.0 stays.
    EXPECT_DOUBLE_EQ(values.GetAt(TID_FV, 24), 100.0);
    EXPECT_DOUBLE_EQ(values.GetAt(TID_FV, 16), 80.0);
    EXPECT_DOUBLE_EQ(values.GetAt(TID_FV, 17), 100.0 * 4.0 / 5.2);
    // A flow as a percentage of a volume may exceed 100, here about 145.5, so the plausibility
    // limit for volume ratios does not apply.
    EXPECT_DOUBLE_EQ(values.GetAt(TID_FV, 25), 100.0 * 8.0 / 5.5);
    EXPECT_DOUBLE_EQ(values.GetAt(TID_FV, 26), 100.0 * 5.0 / 5.5);
    EXPECT_EQ(values.GetAt(TID_FV, 27), 3.0);

    Put(TID_SPIRO, 0, 5.0);  // VC
    Put(TID_SPIRO, 7, 5.5);  // FEV 1 above VC
    values.CalculateSpiro();
    // 100·5.5/5.0 would be 110 %, so no ratio is stored. With FEV 1 lowered to 4.0 the same call
    // gives 80.
    EXPECT_FALSE(values.Has(TID_SPIRO, 8));
    Put(TID_SPIRO, 7, 4.0);
    values.CalculateSpiro();
    EXPECT_DOUBLE_EQ(values.GetAt(TID_SPIRO, 8), 80.0);
}

} // namespace
