// The engine: the author list, lookups through it in its order, the subject, rounding.

#include "PredictAccess.h"

#include "parameters/TestIds.h"

#include <functional>
#include <vector>

namespace {

// Tests the engine without an application: its author list, the bounds on the subject, rounding,
// and LookUp, which goes through the enabled authors in list order until one has a value. Expected
// lookup results come from calling the author's function directly on the same engine, so the tests
// check which author is chosen and not the formulas. Each test builds its own engines, so changes
// to order and flags do not carry over.
constexpr double None = CPredict::NoValue;

TEST(PredictEngine, ListsTheAuthorsWithTheirCodesInOrder)
{
    TestPredict engine;
    ASSERT_EQ(engine.GetAuthorCount(), 30);
    // A null separator means ", ", and false includes the authors that are switched off.
    const CString all = engine.GetAuthors(nullptr, false);
    const CString head = "(E) - ERS: Caucasian, (Eo) - ERS: Other/mixed, (Z) - Zapletal, (C) - Cherniack";
    const CString tail = "(G) - GLI: Other/mixed, (BH) - Black/Hyatt";
    EXPECT_EQ(all.Left(head.GetLength()), head);
    EXPECT_EQ(all.Right(tail.GetLength()), tail);
    // Knudson and the Rabka institute are off by default.
    const CString enabled = engine.GetAuthors(" | ", true);
    EXPECT_EQ(enabled.Find("Knudson"), -1);
    EXPECT_EQ(enabled.Find("Rabce"), -1);
    EXPECT_NE(all.Find("(K) - Knudson"), -1);
    const CString enabledHead = "(E) - ERS: Caucasian | (Eo) - ERS: Other/mixed | (Z) - Zapletal";
    EXPECT_EQ(enabled.Left(enabledHead.GetLength()), enabledHead);
    int separators = 0;
    for (int i = enabled.Find(" | "); i >= 0; i = enabled.Find(" | ", i + 1))
        ++separators;
    // Thirty authors less the two that are off leave 28 names, with 27 separators between them.
    EXPECT_EQ(separators, 27);
    // The institutes' names are Windows-1250 text.
    EXPECT_EQ(engine.GetAuthor(12).name, CString::FromUtf8("Inst. Gru\u017alicy w Rabce"));
    EXPECT_EQ(engine.GetAuthor(13).name, CString::FromUtf8("Inst. Gru\u017alicy i Chor\u00f3b P\u0142uc"));
}

TEST(PredictEngine, SetDataBoundsTheSubject)
{
    TestPredict engine;
    EXPECT_EQ(engine.GetAge(), CPredict::UnknownAge) << "no subject yet";
    engine.SetData(40, 175, 80.5, 1, 9);
    // The requested 9 digits are cut to the upper limit of 5.
    EXPECT_EQ(engine.GetPrecision(), 5u);
    EXPECT_EQ(engine.GetAge(), 40);
    EXPECT_EQ(engine.GetHeight(), 175);
    EXPECT_EQ(engine.GetWeight(), 80.5);
    // Negative values do not fail: the age becomes UnknownAge, while height and weight become 0.
    engine.SetData(-3, -1, -2.0, 0, 2);
    EXPECT_EQ(engine.GetAge(), CPredict::UnknownAge);
    EXPECT_EQ(engine.GetHeight(), 0);
    EXPECT_EQ(engine.GetWeight(), 0.0);
    EXPECT_EQ(engine.GetPrecision(), 2u);
    CString author = "none";
    EXPECT_EQ(engine.LookUp(TID_PIPE, 2, author, nullptr, nullptr), None) << "an unknown age gets nothing";
    EXPECT_EQ(author, "none");
}

TEST(PredictEngine, RoundsAsTheTextConversionDoes)
{
    struct Case {
        UINT precision;
        double value;
        double rounded;
    };
    const Case cases[] = {
        {2, 2.675, 2.67},  // 2.67499999... in binary
        {2, 1.005, 1.0},   // 1.00499999...
        {2, 0.125, 0.12},  // an exact tie goes to the even digit
        {2, 0.375, 0.38},
        {0, 2.5, 2.0},
        {0, 3.5, 4.0},
        {3, -1.23456, -1.235},
        {5, 4.0779753536, 4.07798},
        {1, 1e-100, 0.0},
    };
    for (const Case& c : cases) {
        TestPredict engine(40, 175, 80, 1, c.precision);
        // Compared exactly, because a rounded value must be the very double that the decimal
        // literal gives. A value such as 2.675 lies just below the tie in binary and so goes down
        // to 2.67.
        EXPECT_EQ(engine.Round(c.value), c.rounded) << c.value << " to " << c.precision;
    }
}

TEST(PredictEngine, LookUpAsksTheEnabledAuthorsInTheirOrder)
{
    using Setup = std::function<void(CPredict&)>;
    // The names are captured by value because the setup runs long after this call has returned.
    auto disable = [](std::vector<const char*> names) {
        return Setup([names](CPredict& e) {
            for (const char* n : names)
                e.EnableAuthor(e.FindAuthor(n), false);
        });
    };
    // The move comes first so that index 0 is the named author. Without enable the flag stays as
    // it was, which the case of Knudson moved but still off depends on.
    auto toFront = [](const char* name, bool enable) {
        return Setup([name, enable](CPredict& e) {
            e.MoveAuthor(e.FindAuthor(name), 0);
            if (enable)
                e.EnableAuthor(0, true);
        });
    };
    struct Case {
        const char* what;
        Setup setup;
        int age;
        const CString& test;
        int param;
        const char* code;
        CPredictAuthor::Function expected; // the author whose value must come back
    };
    const Case cases[] = {
        {"built-in order", disable({}), 40, TID_FV, 1, "E", &TestPredict::ECCS},
        {"ERS off", disable({"ERS: Caucasian", "ERS: Other/mixed"}), 40, TID_FV, 1, "H", &TestPredict::Hankinson},
        {"ERS and Hankinson off", disable({"ERS: Caucasian", "ERS: Other/mixed", "Hankinson"}), 40, TID_FV, 1, "Ha",
         &TestPredict::Hanes},
        {"ERS other first", toFront("ERS: Other/mixed", false), 40, TID_FV, 1, "Eo", &TestPredict::ECCSOther},
        {"NHANES other first", toFront("NHANES: Other/mixed", false), 40, TID_FV, 7, "Ho", &TestPredict::HanesOther},
        {"Kuster first", toFront("Kuster", false), 40, TID_FV, 16, "Ku", &TestPredict::Kuster},
        {"Knudson moved first stays off", toFront("Knudson", false), 40, TID_FV, 1, "E", &TestPredict::ECCS},
        {"Knudson enabled first", toFront("Knudson", true), 40, TID_FV, 1, "K", &TestPredict::Knudson},
        {"a child's FEV 1", disable({}), 10, TID_FV, 1, "Z", &TestPredict::Zapletal},
        {"a child's FEV 1 without Zapletal", disable({"Zapletal"}), 10, TID_FV, 1, "H", &TestPredict::Hankinson},
        {"Quantier alone", [](CPredict& e) {
             // Switches every author off except the one whose name matches. The expected function
             // is ECCS under the code "Q", so an entry's code is its own even where the function
             // is shared.
             for (int i = 0; i < e.GetAuthorCount(); ++i)
                 e.EnableAuthor(i, e.GetAuthor(i).name == "Quantier");
         }, 40, TID_SPIRO, 0, "Q", &TestPredict::ECCS},
        {"DCO SB of a man without ERS", disable({"ERS: Caucasian", "ERS: Other/mixed"}), 40, TID_DIFSB, 7, "C",
         &TestPredict::Cotes},
        {"restored defaults", [](CPredict& e) {
             // Moving the last author to the front pushes ERS: Caucasian to index 1, and that is
             // the one switched off. Only a restore of both order and flags lets "E" answer again.
             e.MoveAuthor(29, 0);
             e.EnableAuthor(1, false);
             e.RestoreDefaultAuthors();
         }, 40, TID_FV, 1, "E", &TestPredict::ECCS},
    };
    for (const Case& c : cases) {
        TestPredict engine(c.age, 175, 75, 1);
        // The path does not exist, so the cases do not depend on a GLI table that happens to be on
        // the machine.
        engine.SetGliTableFile("/nonexistent/gli2012.csv");
        c.setup(engine);
        CString author = "?";
        double sd = 0, sr = 0;
        const double value = engine.LookUp(c.test, c.param, author, &sd, &sr);
        double expectedSd = 0;
        // Both calls use the same engine and thus the same subject and precision, so the values
        // can be compared exactly.
        EXPECT_EQ(value, engine.Call(c.expected, c.test, c.param, &expectedSd)) << c.what;
        // Needed because two NoValue results would pass the comparison above as equal.
        EXPECT_NE(value, None) << c.what;
        EXPECT_EQ(author, c.code) << c.what;
        EXPECT_EQ(sd, expectedSd) << c.what;
        // sr starts at 0, so LookUp must have written NoValue here for an author that gives no
        // such figure.
        EXPECT_EQ(sr, None) << c.what;
    }
}

TEST(PredictEngine, MoveAuthorKeepsTheOthersInOrder)
{
    TestPredict engine;
    // The target is the index after the move: the entries from 3 to 5 each slide down by one,
    // Ulmer from 5 to 4, and Keller-Herzog at 6 stays.
    engine.MoveAuthor(2, 5); // Zapletal after Ulmer
    EXPECT_EQ(engine.GetAuthor(1).name, "ERS: Other/mixed");
    EXPECT_EQ(engine.GetAuthor(2).name, "Cherniack");
    EXPECT_EQ(engine.GetAuthor(4).name, "Ulmer");
    EXPECT_EQ(engine.GetAuthor(5).name, "Zapletal");
    EXPECT_EQ(engine.GetAuthor(6).name, "Keller-Herzog");
    // Swapping the two indexes undoes the move exactly.
    engine.MoveAuthor(5, 2);
    EXPECT_EQ(engine.GetAuthors(nullptr, false), TestPredict().GetAuthors(nullptr, false));
    // The valid indexes are 0 to 29, so 30 is the first one past the end.
    engine.MoveAuthor(0, 30); // out of range: nothing moves
    EXPECT_EQ(engine.GetAuthors(nullptr, false), TestPredict().GetAuthors(nullptr, false));
}

TEST(PredictEngine, ALookUpNoAuthorAnswersLeavesTheAuthorText)
{
    TestPredict engine(40, 175, 75, 1);
    CString author = "kept";
    // Starting at 1 shows the difference in treatment: a failed lookup overwrites both figures
    // with NoValue but leaves the author text alone.
    double sd = 1, sr = 1;
    EXPECT_EQ(engine.LookUp(TID_NEP, 0, author, &sd, &sr), None);
    EXPECT_EQ(author, "kept");
    EXPECT_EQ(sd, None);
    EXPECT_EQ(sr, None);
    for (int i = 0; i < engine.GetAuthorCount(); ++i)
        engine.EnableAuthor(i, false);
    // With the whole list off, even a test that ERS would answer gets nothing, and null pointers
    // for the two figures are accepted.
    EXPECT_EQ(engine.LookUp(TID_FV, 1, author, nullptr, nullptr), None);
    EXPECT_EQ(author, "kept");
    EXPECT_EQ(engine.GetAuthors(nullptr, true), "");
}

TEST(PredictEngine, GetSrOfAnAuthorWithoutZScoreIsNoValue)
{
    TestPredict engine(40, 175, 75, 1);
    EXPECT_EQ(engine.GetSR(TID_FV, 1, 3.9), None); // answered by ERS
    EXPECT_EQ(engine.GetSR(TID_PIPE, 2, 9.0), None);
}

} // namespace
