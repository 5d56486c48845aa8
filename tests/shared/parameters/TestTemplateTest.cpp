/*
 * Checks the test templates of an application: their counts, names, units and offsets, the lookups
 * by id, index and name, the records bound to them, and the user's choice of parameters. Start
 * launches an application of a given kind and returns its template map, from which a test fetches
 * a CTestTemplate by id. Templates are made when first asked for, so some lookups depend on
 * earlier calls. The parameter choice is stored when an application ends and read by the next, so
 * the tests of it rely on ending one application before starting another.
 */
#include "shared/parameters/TolmarApp.h"

#include "core/Exceptions.h"
#include "core/WinApp.h"
#include "parameters/Param.h"
#include "parameters/ParamPred.h"
#include "parameters/TestIds.h"
#include "parameters/TestTemplate.h"

#include <vector>

namespace {

struct Counts {
    Resources::Language language;
    UINT kind;
    std::vector<int> counts; // per test id of the kind, in list order
};

} // namespace

TEST_F(TolmarAppTest, EveryTemplateOfEveryLanguageParsesWithItsCountsAndOffsets)
{
    // The order is that of the map's list: position 4 with 61 parameters is FV, and position 15 is
    // PI/PE, the one test whose count differs in Polish.
    const std::vector<int> kind1 = {15, 11, 16, 20, 61, 4, 22, 10, 3, 12, 18, 10, 10, 37, 22, 4};
    std::vector<int> kind1Polish = kind1;
    kind1Polish[15] = 6; // PI/PE
    const std::vector<int> kind2 = {28, 12, 3, 11, 4};
    const Counts cases[] = {
        {Resources::English, 1, kind1}, {Resources::Polish, 1, kind1Polish}, {Resources::Hungarian, 1, kind1},
        {Resources::English, 2, kind2}, {Resources::Polish, 2, kind2},       {Resources::Hungarian, 2, kind2},
    };
    for (const Counts& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << int(c.language) << ", kind " << c.kind);
        // The language is set before Start, so that the templates come from that language's
        // resources.
        Resources::SetLanguage(c.language);
        CTestTemplateMap& map = Start(c.kind);
        ASSERT_EQ(map.GetTestCount(), int(c.counts.size()));
        int offset = 0;
        for (int i = 0; i < map.GetTestCount(); ++i) {
            const char* id = map.TestIndexToTestID(i);
            CTestTemplate* t = map.Get(id);
            ASSERT_NE(t, nullptr) << id;
            EXPECT_STREQ(t->GetTestID(), id);
            EXPECT_EQ(t->GetParamCount(), c.counts[size_t(i)]) << id;
            // A test's offset is the sum of the counts before it: 0, 15, 26, 42, then 62 for FV.
            EXPECT_EQ(map.GetTestParamOffset(id), offset) << id;
            for (int p = 0; p < t->GetParamCount(); ++p) {
                EXPECT_STRNE(t->GetParamRef(p), "") << id << " " << p;
                EXPECT_STRNE(t->GetParamUnit(p), "") << id << " " << p;
                // Parameter 47 of FV, "Grade", is the single one of type 1.
                EXPECT_EQ(t->GetParamType(p), CString(id) == TID_FV && p == 47 ? 1 : 0) << id << " " << p;
            }
            offset += c.counts[size_t(i)];
        }
        EXPECT_EQ(map.GetAllParamCount(), offset);
    }
}

TEST_F(TolmarAppTest, TemplatesOfTheMainProgram)
{
    CTestTemplateMap& map = Start(1);
    CTestTemplate* spiro = map.Get(TID_SPIRO);
    ASSERT_NE(spiro, nullptr);
    EXPECT_EQ(spiro->GetParamCount(), 10);
    EXPECT_STREQ(spiro->GetShortTestName(), "Spirometry");
    EXPECT_STREQ(spiro->GetFullTestName(), "Spirometry");
    EXPECT_STREQ(map.Get(TID_FV)->GetShortTestName(), "FV");
    EXPECT_STREQ(map.Get(TID_DIFSB)->GetFullTestName(), "Diffusion (Single Breath)");
    EXPECT_STREQ(map.Get(TID_BODY)->GetTestName(), "Bodyplethysmography");

    CTestTemplate* fv = map.Get(TID_FV);
    EXPECT_STREQ(fv->GetParamName(47), "Grade");
    EXPECT_STREQ(fv->GetParamUnit(47), "kl.");
    EXPECT_STREQ(fv->GetParamUnit(54), " "); // PEF / PIF has no unit
    EXPECT_STREQ(fv->GetParamRef(0), "FEV 0.5");
    EXPECT_EQ(fv->GetParamIndex("FEV 1"), 1);
    // Lookups by reference are case-sensitive, as are test ids ("spiro" below gives -1).
    EXPECT_EQ(fv->GetParamIndex("fev 1"), -1);
    // The blank at the end belongs to the reference and must survive parsing, since references
    // serve as keys.
    EXPECT_STREQ(map.Get(TID_FRC)->GetParamRef(4), "RV%TLC ");

    EXPECT_EQ(map.GetTestParamOffset(TID_FV), 15 + 11 + 16 + 20);
    EXPECT_EQ(map.GetTestParamOffset(TID_BODY), 0);
    // Tests of the other kind have no offset here and give -1, which keeps them apart from the
    // true offset 0 of the first test.
    EXPECT_EQ(map.GetTestParamOffset(TID_NSPIRO), -1);
    EXPECT_EQ(map.TestIDToTestIndex("PI/PE"), 15);
    EXPECT_EQ(map.TestIDToTestIndex("spiro"), -1);
    EXPECT_EQ(map.TestIndexToTestID(16), nullptr);
    EXPECT_EQ(map.TestIndexToTestID(-1), nullptr);
    EXPECT_EQ(map.Get(nullptr), nullptr);
    EXPECT_EQ(map.Get(TID_LUMTAR), nullptr);
    EXPECT_EQ(map.Get(TID_NFV), nullptr);
}

TEST_F(TolmarAppTest, TheSecondKindHasTheNasalTestsOnly)
{
    CTestTemplateMap& map = Start(2);
    EXPECT_EQ(map.Get(TID_SPIRO), nullptr);
    ASSERT_NE(map.Get(TID_ANTERIOR), nullptr);
    EXPECT_STREQ(map.Get(TID_ANTERIOR)->GetShortTestName(), "Ant");
    EXPECT_EQ(map.GetTestParamOffset(TID_NFV), 28 + 12 + 3);

    // An unknown kind gives an empty map that can still be queried.
    CTestTemplateMap& none = Start(3);
    EXPECT_EQ(none.GetTestCount(), 0);
    EXPECT_EQ(none.GetAllParamCount(), 0);
}

TEST_F(TolmarAppTest, TestNamesAreFoundOnlyAmongTheTemplatesAlreadyMade)
{
    CTestTemplateMap& map = Start(1);
    // No template exists yet, so no name can match. The next call makes the Spiro template as a
    // side effect, and only then does the same search succeed.
    EXPECT_EQ(map.TestNameToTestID("Spirometry"), nullptr);
    EXPECT_STREQ(map.TestIDToTestName(TID_SPIRO), "Spirometry");
    EXPECT_STREQ(map.TestNameToTestID("Spirometry"), "Spiro");
    EXPECT_STREQ(map.TestIndexToTestName(4), "Flow - Volume");
    EXPECT_EQ(map.TestIDToTestName("nothing"), nullptr);
}

TEST_F(TolmarAppTest, TemplatesMakeBoundRecords)
{
    CTestTemplate* fv = Start(1).Get(TID_FV);
    // true asks for a CParamPred, false for a plain CParam; the caller owns either.
    std::unique_ptr<CParam> plain(fv->CreateParam(false));
    std::unique_ptr<CParam> pred(fv->CreateParam(true));
    ASSERT_TRUE(plain && pred);
    EXPECT_FALSE(plain->IsKindOf(RUNTIME_CLASS(CParamPred)));
    EXPECT_TRUE(pred->IsKindOf(RUNTIME_CLASS(CParamPred)));
    EXPECT_EQ(plain->GetSize(), 61);
    EXPECT_STREQ(plain->GetTestID(), "FV");
    EXPECT_FALSE(plain->Has(0));

    CParam byId(TID_MVV);
    EXPECT_EQ(byId.GetSize(), 4);
    // EXPECT_THROW would leave the thrown CNotSupportedException pointer undeleted, so the inner
    // handler deletes it and throws an int for the macro to see.
    EXPECT_THROW(
        {
            try {
                CParam unknown("Lumtar");
            } catch (CNotSupportedException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST_F(TolmarAppTest, WithoutAKelmApplicationNoTemplateIsFound)
{
    // A plain CWinApp is running, but KelmGetApp gives null for it, so the lookup of a template
    // has nowhere to go.
    CWinApp plain("Plain");
    EXPECT_EQ(KelmGetApp(), nullptr);
    bool notSupported = false;
    try {
        CParam bound(TID_SPIRO);
    } catch (CNotSupportedException* e) {
        e->Delete();
        notSupported = true;
    }
    EXPECT_TRUE(notSupported);
}

TEST_F(TolmarAppTest, TheParameterChoiceSurvivesANewApplication)
{
    CTestTemplate* spiro = Start(1).Get(TID_SPIRO);
    EXPECT_EQ(spiro->GetActiveParamCount(), 10);
    // The text alternates parameter and 1 or 0. Parameters named come first in the given order,
    // the others follow, active, in template order: FEV 1 (index 7), TV (4), then IC (1). VC is
    // off, which leaves nine.
    spiro->ConfigureParams("FEV 1\n1\nVC\n0\nTV\n1");
    ASSERT_EQ(spiro->GetActiveParamCount(), 9);
    EXPECT_EQ(spiro->GetActiveParamIndex(0), 7);
    EXPECT_EQ(spiro->GetActiveParamIndex(1), 4);
    EXPECT_EQ(spiro->GetActiveParamIndex(2), 1); // IC, the first of the others

    spiro = Start(1).Get(TID_SPIRO); // the first application stored the choice when it ended
    ASSERT_EQ(spiro->GetActiveParamCount(), 9);
    EXPECT_EQ(spiro->GetActiveParamIndex(0), 7);
    EXPECT_EQ(spiro->GetActiveParamIndex(1), 4);
    // All ten parameters are written out, and VC keeps its place with a 0 so that its position is
    // not lost.
    EXPECT_STREQ(spiro->GetParamsConfig(),
                 "FEV 1\n1\nVC\n0\nTV\n1\nIC\n1\nERV\n1\nIRV\n1\nMV\n1\nBF\n1\nFEV 1 % VC\n1\ndVC\n1");

    // The default is the choice as it was when the template was made.
    spiro->ConfigureParams("VC\n1");
    // The choice loaded from the profile comes back, nine parameters with FEV 1 first, and not the
    // full ten of an unconfigured template.
    spiro->RestoreDefaultParams();
    EXPECT_EQ(spiro->GetActiveParamCount(), 9);
    EXPECT_EQ(spiro->GetActiveParamIndex(0), 7);
}

TEST_F(TolmarAppTest, TheChoiceIsStoredByKeyAndReadUnderAnyDecimalSeparator)
{
    CTestTemplate* fv = Start(1).Get(TID_FV);
    fv->ConfigureParams("FEV 0.75\n1\nFEV 0.5\n0");
    // Ending the application writes the choice to the profile; it must happen before the profile
    // is read below.
    m_app.reset();

    // Stored by the parameters' keys, "$"-separated, under Settings\Params.
    CString stored = [] {
        // The same application name and registry key lead to the same profile section.
        CWinApp app("Vamber");
        app.SetRegistryKey("KELM");
        return app.GetProfileString("Settings\\Params", "FV");
    }();
    // The two parameters named in the choice lead, followed by FEV 1, the first of the rest.
    EXPECT_EQ(stored.Left(27), "FEV 0.75$1$FEV 0.5$0$FEV 1$");

    // A choice written with a comma for the decimal point (as a program that stored display names
    // did under such a locale) is understood too.
    {
        CWinApp app("Vamber");
        app.SetRegistryKey("KELM");
        // Written after the first application has ended, so that its own stored choice cannot
        // overwrite this one.
        app.WriteProfileString("Settings\\Params", "FV", "FEV 0,5$0$FEF 0,2-1,2$1");
    }
    fv = Start(1).Get(TID_FV);
    EXPECT_EQ(fv->GetActiveParamIndex(0), 59); // FEF 0.2-1.2
    // 61 parameters less FEV 0.5. The entry naming FEF 0.2-1.2 moves it to the front, and index 1
    // follows because index 0 is off.
    EXPECT_EQ(fv->GetActiveParamCount(), 60);  // FEV 0.5 off
    EXPECT_EQ(fv->GetActiveParamIndex(1), 1);
}
