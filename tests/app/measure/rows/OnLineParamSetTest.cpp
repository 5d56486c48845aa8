/*
 * Pins down the on-line parameter catalogue and the set built from it by comparing them with a
 * table of expected rows. A parameter gets its names, unit, width and decimals from the current
 * interface language or from a newline-separated text. The set adds three states that the tests
 * treat separately: a selected flag per parameter, a list of indexes, and a configuration string
 * of name and mark pairs. The interface language is shared by the whole process, so tests without
 * a LanguageScope count on English being current.
 */
#include "measure/rows/OnLineParamSet.h"

#include "core/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Expected values of one parameter. It carries no index: the position in the array is the index,
// so a row inserted or moved shifts the expectations of the rows after it.
struct CatalogueRow {
    const char* longName;
    const char* shortName;
    const char* unit;
    int width;
    int decimals;
    bool byDefault;
    bool byDefaultWithoutGas;
};

// The catalogue as the measurement core documents it, row i for parameter i.
const CatalogueRow Catalogue[] = {
    {"Serial number", "Sn", "", 35, 0, true, true},
    {"Time for start test", "Time", "hh:mm:ss", 55, 0, true, true},
    {"Time Real", "Time Real", "hh:mm:ss", 65, 0, true, true},
    {"Breathing frequency", "BF", "1/min", 38, 1, true, true},
    {"Heart rate", "HR", "1/min", 38, 0, true, true},
    {"MET", "MET", "", 34, 2, true, false},
    {"Minute's ventilation", "VE", "L/min", 40, 1, true, true},
    {"Breathing equivalent", "RER", "", 40, 2, true, false},
    {"Exhale time", "TE", "s", 38, 2, true, true},
    {"Inhale time", "TI", "s", 38, 2, true, true},
    {"TI to TE", "TI/TE", "%", 40, 2, true, true},
    {"TI to TTOT", "TI/ TTOT", "%", 45, 2, true, true},
    {"Breath time", "TTOT", "s", 40, 2, true, true},
    {"Exhale volume", "TV", "L", 36, 2, true, true},
    {"Oxygen consumption", "VO2", "L/min", 42, 2, true, false},
    {"CO2 Excrate", "VCO2", "L/min", 45, 2, true, false},
    {"VO2/HR", "VO2/HR", "mL/HR", 54, 2, true, false},
    {"VO2/Kg", "VO2/Kg", "mL/min/kg", 58, 1, true, false},
    {"VO2/Kg/HR", "VO2/ Kg/HR", "mL/kg", 54, 2, true, false},
    {"Load", "WATT", "W", 45, 0, true, true},
    {"Oxygen concentration", "Fe O2", "%", 38, 2, true, false},
    {"Carbon dioxid concentration", "Fe CO2", "%", 40, 2, true, false},
    {"EQO2", "EQO2", "", 45, 2, true, false},
    {"EQCO2", "EQCO2", "", 45, 2, true, false},
    {"PEF", "PEF", "L/s", 45, 2, false, false},
    {"PIF", "PIF", "L/s", 45, 2, false, false},
    {"FETO2", "FETO2", "%", 50, 2, false, false},
    {"FETCO2", "FETCO2", "%", 50, 2, true, false},
    {"SpO2", "SpO2", "%", 45, 0, true, true},
    {"VD/VT", "VD/VT", "", 45, 2, true, true},
    {"PEO2", "PEO2", "mmHg", 45, 1, true, false},
    {"PECO2", "PECO2", "mmHg", 45, 1, true, false},
    {"PETO2", "PETO2", "mmHg", 50, 1, false, false},
    {"PETCO2", "PETCO2", "mmHg", 55, 1, true, false},
    {"BR", "BR", "%", 45, 0, true, true},
    {"VET.SUM", "VET.SUM", "L", 60, 2, true, true},
    {"TV_TE", "TV_TE", "L/s", 45, 2, true, true},
    {"O2_IN", "O2_IN", "%", 65, 0, false, false},
    {"TEMP_IN", "TEMP_IN", "C", 65, 0, false, false},
    {"HMD_IN", "HMD_IN", "%", 65, 0, false, false},
    {"Speed", "Speed", "km/h", 50, 1, true, true},
    {"Slope", "Slope", "%", 50, 1, true, true},
    {"SpdRPM", "SpdRPM", "RPM", 60, 0, true, true},
    {"SBP", "SBP", "mmHg", 50, 0, true, true},
    {"DBP", "DBP", "mmHg", 50, 0, true, true},
    {"Borg", "Borg", "", 50, 0, true, true},
    {"Lactat", "Lct", "mol/L", 65, 1, true, true},
    {"M", "M", "W/m^2", 50, 1, true, false},
    {"HMD_EX_Pa", "HMD_EX_Pa", "hPa", 75, 1, true, true},
    {"TEMP_EX", "TEMP_EX", "C", 65, 1, true, true},
    {"HMD_EX", "HMD_EX", "%", 65, 0, true, true},
    {"predVO2", "predVO2", "mL/min/kg", 65, 2, true, false},
    {"EE", "EE", "kJ/min", 65, 2, true, false},
    {"Fatiga Scale", "FTG", "", 65, 1, true, true},
};
// The loops below run to ONLINE_PARAM_COUNT and read Catalogue[i] unchecked; this stops the build
// if the table and the count drift apart.
static_assert(std::size(Catalogue) == ONLINE_PARAM_COUNT);

// Switches the interface language for one test and back to English after it.
class LanguageScope {
public:
    // The language must change before a parameter is constructed, since the tests expect the texts
    // of the language current at that moment.
    explicit LanguageScope(Resources::Language language) { Resources::SetLanguage(language); }
    // Runs also when a failed ASSERT leaves the test early. It sets English rather than the
    // previous language, so an inner scope would end an outer one's language too.
    ~LanguageScope() { Resources::SetLanguage(Resources::English); }
};

// Gives gtest a std::string, so that comparisons with literals go by content and failures print
// readable text.
std::string Text(const CString& s)
{
    return std::string(s.GetString(), size_t(s.GetLength()));
}

} // namespace

TEST(COnLineParamTest, EnglishResourcesHoldTheCatalogue)
{
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
        SCOPED_TRACE(i);
        const CatalogueRow& row = Catalogue[i];
        COnLineParam param(i);
        EXPECT_EQ(param.GetIndex(), i);
        EXPECT_EQ(Text(param.GetLongName()), row.longName);
        EXPECT_EQ(Text(param.GetName()), row.shortName);
        EXPECT_EQ(Text(param.GetUnit()), row.unit);
        EXPECT_EQ(param.GetWidth(), row.width);
        EXPECT_EQ(param.GetDecimals(), row.decimals);
        // A new parameter starts unselected even where the catalogue marks it as default: the
        // default governs the index list, not this flag.
        EXPECT_EQ(param.IsSelected(), 0);
        EXPECT_EQ(IsOnLineParamDefault(i, FALSE), row.byDefault);
        EXPECT_EQ(IsOnLineParamDefault(i, TRUE), row.byDefaultWithoutGas);
    }
}

TEST(COnLineParamTest, PolishResourcesDifferOnlyInNamesAndTheFirstThreeShortNames)
{
    LanguageScope polish(Resources::Polish);
    std::vector<std::string> shortNames;
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
        SCOPED_TRACE(i);
        const CatalogueRow& row = Catalogue[i];
        COnLineParam param(i);
        EXPECT_FALSE(param.GetLongName().IsEmpty());
        EXPECT_EQ(Text(param.GetUnit()), row.unit);
        EXPECT_EQ(param.GetWidth(), row.width);
        EXPECT_EQ(param.GetDecimals(), row.decimals);
        // Indexes 0 to 2 are the serial number and the two times, whose short names are
        // translated. From 3 on the short names must match the English ones, which lets stored
        // configurations survive a language change for those parameters.
        if (i <= 2)
            EXPECT_NE(Text(param.GetName()), row.shortName);
        else
            EXPECT_EQ(Text(param.GetName()), row.shortName);
        shortNames.push_back(Text(param.GetName()));
    }
    // Short names identify parameters in the configuration string: they must stay unique.
    std::sort(shortNames.begin(), shortNames.end());
    // After the sort equal names would be neighbours, so reaching the end proves that none
    // repeats.
    EXPECT_EQ(std::adjacent_find(shortNames.begin(), shortNames.end()), shortNames.end());
}

// Width is held to 10..100 and decimals to 0..4: "150" gives 100 and "-1" gives 0. Text without a
// number counts as 0, so a width of "abc" rises to 10. Numbers too long for an int must end at the
// nearer limit instead of wrapping round.
TEST(COnLineParamTest, WidthAndDecimalsAreClamped)
{
    struct Case {
        const char* width;
        const char* decimals;
        int expectedWidth;
        int expectedDecimals;
    };
    const Case cases[] = {
        {"5", "-1", 10, 0},   {"10", "0", 10, 0},  {"11", "1", 11, 1},   {"99", "3", 99, 3},
        {"100", "4", 100, 4}, {"150", "7", 100, 4}, {"", "", 10, 0},     {"abc", "x", 10, 0},
        {"99999999999999999999", "-99999999999999999999", 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " / " + c.decimals);
        // The five fields are long name, short name, unit, width and decimals, one per line. The
        // first piece is a CString because two plain character pointers cannot be added.
        COnLineParam param(7, CString("Long\nShort\nunit\n") + c.width + "\n" + c.decimals);
        EXPECT_EQ(param.GetWidth(), c.expectedWidth);
        EXPECT_EQ(param.GetDecimals(), c.expectedDecimals);
        EXPECT_EQ(Text(param.GetName()), "Short");
    }
}

TEST(COnLineParamSetTest, DefaultSelectionInTheIndexList)
{
    for (BOOL withoutGas : {FALSE, TRUE}) {
        SCOPED_TRACE(withoutGas);
        COnLineParamSet set(withoutGas);
        ASSERT_EQ(set.GetCount(), ONLINE_PARAM_COUNT);
        std::vector<int> expected;
        for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
            // Without gas analysis the parameters derived from gas values leave the list as well,
            // for example VO2 at index 14.
            if (withoutGas ? Catalogue[i].byDefaultWithoutGas : Catalogue[i].byDefault)
                expected.push_back(i);
        }
        std::vector<int> actual;
        for (int k = 0; k < set.GetIndexList().GetSize(); ++k)
            actual.push_back(set.GetIndexList()[k]);
        // Comparing whole vectors also checks the order: the list must ascend by index.
        EXPECT_EQ(actual, expected);
    }
    // The last valid index is 53, so 54 and -1 lie just outside the range and must give false.
    EXPECT_FALSE(IsOnLineParamDefault(54, FALSE));
    EXPECT_FALSE(IsOnLineParamDefault(-1, FALSE));
}

TEST(COnLineParamSetTest, SelectionStringsAndFlags)
{
    COnLineParamSet set;
    EXPECT_EQ(Text(set.GetSelectionString()), std::string(54, '0'));

    // A string shorter than the catalogue is accepted; the 52 parameters it does not reach read as
    // unselected.
    set.SetSelectionString("11");
    EXPECT_EQ(Text(set.GetSelectionString()), "11" + std::string(52, '0'));

    // Anything but '1' clears; characters past the catalogue are ignored.
    set.SetSelectionString(CString("1x0") + CString(std::string(51, '0').c_str()) + "1111");
    EXPECT_EQ(Text(set.GetSelectionString()), "1" + std::string(53, '0'));

    CByteArray flags;
    // Returns the number of flags written, one byte per parameter, not the number of selected
    // ones.
    EXPECT_EQ(set.GetSelection(flags), 54);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);

    CByteArray few;
    few.Add(0);
    few.Add(1);
    set.SetSelection(few);
    EXPECT_EQ(Text(set.GetSelectionString()), "01" + std::string(52, '0'));

    // SetSelected returns the previous state: first 1, then 0. The second call leaves the
    // parameter selected, so ClearSelection below has work to do.
    EXPECT_EQ(set.GetParam(1)->SetSelected(0), 1);
    EXPECT_EQ(set.GetParam(1)->SetSelected(1), 0);
    set.ClearSelection();
    EXPECT_EQ(Text(set.GetSelectionString()), std::string(54, '0'));

    CString padded("1");
    PadSelectionString(padded);
    EXPECT_EQ(Text(padded), "1" + std::string(53, '0'));
}

TEST(COnLineParamSetTest, CopyKeepsFlagsAndListsEveryIndex)
{
    COnLineParamSet set;
    set.SetSelectionString("0001");
    set.SetConfigString("HR\n1");
    COnLineParamSet copy(set);
    EXPECT_EQ(copy.GetSelectionString(), set.GetSelectionString());
    // The source's own list omits non-default parameters such as 24 (PEF); the copy's list has all
    // 54. ASSERT guards the read of element 53 that follows.
    ASSERT_EQ(copy.GetIndexList().GetSize(), 54);
    EXPECT_EQ(copy.GetIndexList()[53], 53);
    EXPECT_EQ(copy.GetConfigString(), copy.JoinNames()); // not copied: empty, so the default
    // Clearing the source afterwards shows that the copy holds flags of its own.
    set.ClearSelection();
    EXPECT_EQ(copy.GetParam(3)->IsSelected(), 1);
}

TEST(COnLineParamSetTest, NamesLookup)
{
    COnLineParamSet set;
    CStringArray names;
    EXPECT_EQ(set.GetNames(names), 54);
    EXPECT_EQ(Text(names[19]), "WATT");
    EXPECT_EQ(Text(set.GetParamName(4)), "HR");
    EXPECT_EQ(Text(set.GetUnit(17)), "mL/min/kg");
    EXPECT_EQ(set.FindName("HR"), 4);
    // The lookup is case-sensitive and compares whole names: "Time Real" gives 2, not the 1 of
    // "Time". A name that is not found gives -1.
    EXPECT_EQ(set.FindName("hr"), -1);
    EXPECT_EQ(set.FindName("Time Real"), 2);
    EXPECT_EQ(set.FindName(""), -1);
}

TEST(COnLineParamSetTest, DefaultConfigStringListsEveryParameterUnchecked)
{
    COnLineParamSet set;
    std::string expected;
    for (const CatalogueRow& row : Catalogue)
        expected += std::string(row.shortName) + "\n0\n";
    // Newlines separate the fields and do not end the list, so the last one goes.
    expected.pop_back();
    EXPECT_EQ(Text(set.JoinNames()), expected);
}

TEST(COnLineParamSetTest, ConfigStringKeepsTheKnownPairsInTheirOrder)
{
    COnLineParamSet reference;
    const std::string all = Text(reference.JoinNames());
    // Makes 60 pairs for 54 parameters by repeating HR with mark 1. The expected result is the
    // plain list, so the earlier HR pair with mark 0 wins over the repeats.
    std::string all60 = all;
    for (int i = 0; i < 6; ++i)
        all60 += "\nHR\n1";

    struct Case {
        std::string stored;
        std::string expected;
    };
    // Text is read in pairs of name and mark, and an unknown name takes its mark with it: in the
    // first case NoSuchName and its 1 both go, leaving HR and VE. The case with X and Y has 56
    // pairs, so unknown ones must not use up places meant for real parameters.
    const std::vector<Case> cases = {
        {"HR\n1\nNoSuchName\n1\nVE\n1", "HR\n1\nVE\n1"},
        // Short names of another interface language drop alone.
        {"Lp\n1\nCzas\n0\nHR\n1\nWATT\n0", "HR\n1\nWATT\n0"},
        {"VE\n1\nHR\n0\nTime\n1", "VE\n1\nHR\n0\nTime\n1"},
        // The check mark text stays as it was; a name without its mark at the end is dropped.
        {"HR\nx\nVE", "HR\nx"},
        {"hr\n1", ""},
        // More pairs than parameters: unknown ones drop, at most one pair per parameter is kept.
        {"X\n1\nY\n1\n" + all, all},
        {all60, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A fresh set for each case, because GetConfigString changes what the set has stored.
        COnLineParamSet set;
        set.SetConfigString(c.stored.c_str());
        EXPECT_EQ(Text(set.GetConfigString()), c.expected);
        // Stored back: a second call gives the same, or the default list once nothing was left.
        EXPECT_EQ(Text(set.GetConfigString()), c.expected.empty() ? all : c.expected);
    }

    // A set that was never given a configuration string answers with the default list too.
    COnLineParamSet empty;
    EXPECT_EQ(Text(empty.GetConfigString()), all);
}
