/*
 * Checks number parsing, rounding, plural kinds and digit grouping, along with how they behave
 * under a locale with a decimal comma. Where that locale is needed it is built with localedef, and
 * the test is skipped if that fails. Some tests change only the environment, which sets the user's
 * locale but not the program's own; the last one switches a single thread and watches that the
 * others keep theirs.
 */
#include "utilities/Numbers.h"

#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The Polish locale (decimal comma) built into a temporary folder and made the user's numeric
// locale through the environment; everything is put back when the object goes.
class PolishUserLocale {
public:
    PolishUserLocale()
    {
        // On failure the environment stays untouched and ok() is false, which the tests use to
        // skip.
        if (!RunProgram({"localedef", "-i", "pl_PL", "-f", "UTF-8", m_dir.file("pl_PL.UTF-8")}))
            return;
        setenv("LOCPATH", m_dir.path().c_str(), 1);
        setenv("LC_NUMERIC", "pl_PL.UTF-8", 1);
        // LC_ALL would take precedence over LC_NUMERIC, so it has to go for the line above to
        // count.
        unsetenv("LC_ALL");
        m_ok = true;
    }
    ~PolishUserLocale()
    {
        unsetenv("LOCPATH");
        unsetenv("LC_NUMERIC");
    }
    bool ok() const { return m_ok; }

private:
    TempDir m_dir;
    bool m_ok = false;
};

const char* ThreadNumericName()
{
    // A null argument only asks for the thread's locale and changes nothing. The global locale is
    // a special handle that nl_langinfo_l must not be given, so its name comes from setlocale
    // instead.
    locale_t current = uselocale(locale_t(nullptr));
    return current == LC_GLOBAL_LOCALE ? std::setlocale(LC_NUMERIC, nullptr)
                                       : nl_langinfo_l(_NL_LOCALE_NAME(LC_NUMERIC), current);
}

} // namespace

TEST(Numbers, ParseAcceptsOnlyWholeNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value; // nullopt: must fail
    };
    // Spaces and tabs around the number are allowed, a newline is not. A leading point, a negative
    // zero, the words nan and inf, and a value too large for a double all fail.
    const Case doubles[] = {
        {" 1.5 \t", 1.5},   {"0", 0.0},         {"\t 0.0", 0.0},   {"-2.25", -2.25}, {"1e3", 1000.0},
        {"0.001", 0.001},   {"", std::nullopt}, {"  ", std::nullopt}, {"x", std::nullopt},
        {"1.5x", std::nullopt}, {"1.5 2", std::nullopt}, {".0", std::nullopt}, {"-0", std::nullopt},
        {"1,5", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt},
        {"1.5\n", std::nullopt}, {nullptr, std::nullopt},
    };
    for (const Case& c : doubles) {
        // A failed parse must leave the variable alone, and 42 surviving shows that.
        double v = 42.0;
        EXPECT_EQ(ParseDouble(c.text, v), c.value ? 1 : 0) << (c.text ? c.text : "(null)");
        EXPECT_EQ(v, c.value.value_or(42.0)) << (c.text ? c.text : "(null)");
    }

    struct IntCase {
        const char* text;
        std::optional<int> value;
    };
    // Leading zeros do not mean octal: "007" is 7. The largest int passes and one more fails
    // instead of wrapping round.
    const IntCase ints[] = {
        {"0", 0},           {" 12\t", 12},      {"-7", -7},          {"007", 7},         {"2147483647", 2147483647},
        {"x", std::nullopt}, {"12x", std::nullopt}, {"1.0", std::nullopt}, {"-0", std::nullopt},
        {"", std::nullopt}, {"2147483648", std::nullopt}, {"99999999999", std::nullopt}, {"0x10", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const IntCase& c : ints) {
        int v = 42;
        EXPECT_EQ(ParseInt(c.text, v), c.value ? 1 : 0) << (c.text ? c.text : "(null)");
        EXPECT_EQ(v, c.value.value_or(42)) << (c.text ? c.text : "(null)");
    }
}

TEST(Numbers, NumberKindOfCounts)
{
    struct Case {
        int n, kind;
    };
    // Kind 0 is for 1 and -1 only, so 21 is kind 2. Kind 1 is for counts ending in 2 to 4, except
    // where the last two digits are 12 to 14: 22 and 104 are kind 1, 12 and 13 are kind 2. The
    // sign is ignored, and the smallest int is included because it has no positive counterpart.
    const Case cases[] = {{1, 0},  {3, 1},   {5, 2},   {12, 2},  {22, 1},   {25, 2},  {0, 2},
                          {-2, 1}, {-1, 0},  {4, 1},   {13, 2},  {21, 2},   {104, 1}, {111, 2},
                          {-34, 1}, {2147483647, 2}, {-2147483647 - 1, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(GetNumberKind(c.n), c.kind) << c.n;
}

TEST(Numbers, RoundGoesThroughTheText)
{
    struct Case {
        double value;
        UINT decimals;
        double result;
    };
    // 1.25 and 2.5 are exact in binary, so they are true ties and go to the even digit: 1.2 and 2.
    // The nearest double to 1.35 lies slightly above it and so becomes 1.4.
    const Case cases[] = {{1.25, 1, 1.2}, {1.35, 1, 1.4}, {2.5, 0, 2.0}, {-1.26, 1, -1.3}, {123.456, 2, 123.46},
                          {0.0004, 3, 0.0}};
    for (const Case& c : cases)
        EXPECT_EQ(Round(c.value, c.decimals), c.result) << c.value << " " << c.decimals;
}

TEST(Numbers, UserLocaleGivesTheDecimalComma)
{
    PolishUserLocale locale;
    if (!locale.ok())
        GTEST_SKIP() << "localedef cannot build the Polish locale on this machine";
    EXPECT_EQ(GetLocaleDecimalSeparator(), ",");

    struct Case {
        const char* text;
        int group;
        const char* result;
    };
    // Digits are grouped outwards from the decimal separator, leftwards in the whole part and
    // rightwards in the fraction, so a short group falls at the outer ends. The sign is not
    // counted as a digit, and a group size of 0 leaves the digits together.
    const Case cases[] = {
        {"1234567.891234", 3, "1 234 567,891 234"},
        {"123.4", 3, "123,4"},
        {"-123456", 3, "-123 456"},
        {"-12345.5", 3, "-12 345,5"},
        {"1234", 2, "12 34"},
        {"0.1234567", 3, "0,123 456 7"},
        {"1234", 0, "1234"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(SeparateDigits(LocaleNumber(s), c.group), c.result) << c.text;
    }
    // The program's own formatting stays in the "C" locale meanwhile.
    EXPECT_EQ(Round(1.26, 1), 1.3);
}

TEST(Numbers, WithoutASeparatorInTheTextDigitsGroupFromTheEnd)
{
    PolishUserLocale locale;
    if (!locale.ok())
        GTEST_SKIP() << "localedef cannot build the Polish locale on this machine";
    CString s("1234.5"); // still a point, not the user's comma, so it counts as a digit
    // Counting three characters from the end takes "4.5", which leaves "123" in front.
    EXPECT_EQ(SeparateDigits(s, 3), "123 4.5");
}

TEST(Numbers, NumericLocaleIsResetAndRestoredPerThread)
{
    TempDir dir;
    if (!RunProgram({"localedef", "-i", "pl_PL", "-f", "UTF-8", dir.file("pl_PL.UTF-8")}))
        GTEST_SKIP() << "localedef cannot build the Polish locale on this machine";
    setenv("LOCPATH", dir.path().c_str(), 1);

    // In the "C" locale there is nothing to reset.
    EXPECT_EQ(ResetNumericLocale(), nullptr);
    // Null means that nothing was reset, and the restoring function accepts it, so callers can
    // pass the result on unchecked.
    RestoreNumericLocale(nullptr);

    std::string seen;
    std::thread worker([&] {
        locale_t polish = newlocale(LC_NUMERIC_MASK, "pl_PL.UTF-8", locale_t(nullptr));
        ASSERT_NE(polish, locale_t(nullptr));
        // Affects the calling thread only, which is why this part runs in a thread of its own.
        uselocale(polish);
        double v = 0;
        seen += ParseDouble("2,5", v) ? "comma " : "";
        char* saved = ResetNumericLocale();
        // A null would mean no reset took place, and building a string from it below would be
        // undefined.
        ASSERT_NE(saved, nullptr);
        seen += std::string(saved) + " ";
        seen += ThreadNumericName();
        seen += ParseDouble("2.5", v) && v == 2.5 ? " point " : " ";
        RestoreNumericLocale(saved);
        seen += ThreadNumericName();
        // The thread has to leave the locale before it is freed, since freeing one still in use is
        // undefined.
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(polish);
    });
    worker.join();
    unsetenv("LOCPATH");
    // Read after the join, so no lock is needed. In order it shows that the comma was parsed, the
    // name saved, "C" in force with the point parsed, and the Polish name back again.
    EXPECT_EQ(seen, "comma pl_PL.UTF-8 C point pl_PL.UTF-8");
    // The other threads never left the "C" locale.
    EXPECT_STREQ(ThreadNumericName(), "C");
}
