// Choice of the best trials: each case is a set of trials (values at indexes 0 and 1, NA for a
// missing value), a mask, a factor and indexes, and the valid flags that result.
#include "parameters/ParamArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The same double as the marker of the records, so setting it leaves the value missing.
constexpr double NA = -1e-100;

struct Trial {
    double a, b;
};

// Makes unbound records of two values. They start out invalid, so a flag of 1 seen later was set
// by the selection.
std::unique_ptr<CParamArray> MakeTrials(const std::vector<Trial>& trials)
{
    auto array = std::make_unique<CParamArray>();
    for (const Trial& t : trials) {
        auto* p = new CParam(2);
        p->SetAt(0, t.a);
        p->SetAt(1, t.b);
        array->Add(p);
    }
    return array;
}

// One character per trial in array order: "010" means that only the second trial is valid.
std::string Flags(const CParamArray& array)
{
    std::string s;
    for (int i = 0; i < array.GetSize(); ++i)
        s += array.GetParam(i)->IsValid() ? '1' : '0';
    return s;
}

// The mask gets its records from the trials and is then overwritten from flags. The string may be
// shorter than the array but not longer, since each character addresses the record at its
// position.
std::unique_ptr<CParamArray> MakeMask(const CParamArray& trials, const char* flags)
{
    std::unique_ptr<CParamArray> mask(trials.CreateCopyOfValidity(false));
    for (int i = 0; flags[i]; ++i)
        mask->GetParam(i)->SetValidFlag(flags[i] == '1');
    return mask;
}

struct Case {
    const char* name;
    std::vector<Trial> trials;
    const char* mask; // null: no mask
    double factor;
    std::vector<int> indexes;
    const char* expected;
};

// Runs select on the trials and the mask of each case and compares the flags.
template <size_t N, class Select>
void RunCases(const Case (&cases)[N], Select select)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto trials = MakeTrials(c.trials);
        std::unique_ptr<CParamArray> mask(c.mask ? MakeMask(*trials, c.mask) : nullptr);
        // A null mask pointer is passed on when the case has none; every trial then takes part.
        select(*trials, mask.get(), c);
        EXPECT_EQ(Flags(*trials), c.expected);
    }
}

} // namespace

TEST(SelectionTest, SelectByValue)
{
    // A factor below 1 sets a floor under the largest value: 0.95 x 4.0 = 3.8 keeps 3.9 and drops
    // 3.0. Above 1 it sets a ceiling over the smallest: 1.05 x 1.0 keeps 1.04 and drops 1.2. Later
    // indexes look only at the trials still left, so in the second case the 9 of the dropped trial
    // is ignored and 2 beats 1. A mask acts before the limit is taken: without 4.0 it is 0.99 x
    // 3.9 = 3.861, and 3.8 fails.
    const Case cases[] = {
        {"within 95 % of the largest", {{4.0, 1}, {3.9, 1}, {3.0, 1}}, nullptr, 0.95, {0}, "110"},
        {"the second index narrows to one", {{4.0, 1}, {3.9, 2}, {3.0, 9}}, nullptr, 0.95, {0, 1}, "010"},
        {"one left after the first index: the second is not asked", {{4.0, 1}, {3.0, 9}}, nullptr, 0.95, {0, 1}, "10"},
        {"above 1: within a multiple of the smallest", {{1.0, 0}, {1.04, 0}, {1.2, 0}}, nullptr, 1.05, {0}, "110"},
        {"a trial without the value drops out", {{4.0, 0}, {NA, 0}, {3.9, 0}}, nullptr, 0.9, {0}, "101"},
        {"the mask limits the trials", {{4.0, 0}, {3.9, 0}, {3.8, 0}}, "011", 0.99, {0}, "010"},
        {"an empty index list leaves every trial invalid", {{4.0, 0}, {3.9, 0}}, nullptr, 0.95, {}, "00"},
        {"no value anywhere: the index decides nothing", {{NA, NA}, {NA, NA}}, nullptr, 0.95, {0}, "11"},
    };
    RunCases(cases, [](CParamArray& trials, CParamArray* mask, const Case& c) {
        trials.SelectByValue(mask, c.factor, c.indexes);
    });
}

TEST(SelectionTest, SelectByValueTakesAnIndexListEndedByANegativeNumber)
{
    auto trials = MakeTrials({{4.0, 1}, {3.9, 2}, {3.0, 9}});
    // The list has no count, so the closing -1 is required. With -1 alone the list is empty, and
    // the flags of the call before are cleared.
    trials->SelectByValue(nullptr, 0.95, 0, 1, -1);
    EXPECT_EQ(Flags(*trials), "010");
    trials->SelectByValue(nullptr, 0.95, -1);
    EXPECT_EQ(Flags(*trials), "000");
}

TEST(SelectionTest, SelectBySum)
{
    // The sums are 5.0, 4.8 and 4.0. 0.95 x 5.0 = 4.75 keeps the first two; 1.1 x 4.0 = 4.4 keeps
    // only the last. Unlike SelectByValue, which leaves all trials in when no value exists, a sum
    // needs every value, and without a complete trial all end invalid.
    const Case cases[] = {
        {"within 95 % of the largest sum", {{4.0, 1.0}, {3.0, 1.8}, {2.0, 2.0}}, nullptr, 0.95, {0, 1}, "110"},
        {"above 1: within a multiple of the smallest sum", {{4.0, 1.0}, {3.0, 1.8}, {2.0, 2.0}}, nullptr, 1.1, {0, 1}, "001"},
        {"a missing value drops the trial", {{4.0, NA}, {3.0, 1.8}, {2.0, 2.0}}, nullptr, 0.95, {0, 1}, "010"},
        {"the mask limits the trials", {{4.0, 1.0}, {3.0, 1.8}, {2.0, 2.0}}, "001", 0.95, {0, 1}, "001"},
        {"no valid trial: all invalid", {{NA, 1.0}, {3.0, NA}}, nullptr, 0.95, {0, 1}, "00"},
    };
    RunCases(cases, [](CParamArray& trials, CParamArray* mask, const Case& c) {
        trials.SelectBySum(mask, c.factor, c.indexes);
    });
}

TEST(SelectionTest, BestValuesAndValidity)
{
    auto trials = MakeTrials({{4.0, NA}, {5.0, 1}, {NA, 2}});
    // true asks for the largest value and false for the smallest; the missing value of the third
    // trial must not win as a minimum.
    EXPECT_EQ(trials->GetBest(0, true, nullptr), 5.0);
    EXPECT_EQ(trials->GetBest(0, false, nullptr), 4.0);
    auto mask = MakeMask(*trials, "100");
    EXPECT_EQ(trials->GetBest(0, true, mask.get()), 4.0);
    // The mask leaves only the first trial, which has no value at index 1, so the result is the
    // marker. An index outside the records gives the marker too.
    EXPECT_TRUE(CParam::IsAbsent(trials->GetBest(1, true, mask.get())));
    EXPECT_TRUE(CParam::IsAbsent(trials->GetBest(5, true, nullptr)));

    EXPECT_EQ(trials->GetFirstValid(), -1);
    // True while no trial is valid. Once the second is valid with status 0 it turns false, until
    // that trial gets status 1.
    EXPECT_TRUE(trials->HasValidStatus());
    CByteArray stamp;
    stamp.Add(0);
    stamp.Add(1);
    // The stamp covers two of the three trials; the third stays invalid.
    trials->SetValidStamp(stamp);
    EXPECT_EQ(Flags(*trials), "010");
    EXPECT_FALSE(trials->HasValidStatus());
    trials->GetParam(1)->SetStatus(1);
    EXPECT_TRUE(trials->HasValidStatus());
    std::unique_ptr<CParamArray> valid(trials->CreateValidCopy());
    ASSERT_EQ(valid->GetSize(), 1);
    EXPECT_EQ(valid->GetParam(0)->GetAt(0), 5.0);
    trials->RemoveInvalid();
    EXPECT_EQ(trials->GetSize(), 1);
}
