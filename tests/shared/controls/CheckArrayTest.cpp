/*
 * Checks that an ordered list of named on/off elements can be turned into one text and back, and
 * kept in the registry. Fill builds a known array, SetConfig or SerialConfig(TRUE) changes it, and
 * GetConfig shows the resulting order and flags. The registry test sets its environment variable
 * before it uses the store and closes the store before the temporary directory goes away.
 */
#include "controls/CheckArray.h"
#include "core/Exceptions.h"
#include "core/Registry.h"
#include "core/WinApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An array of elements named by the letters of names, all active.
void Fill(CCheckArray& array, const char* names)
{
    for (const char* p = names; *p; ++p) {
        auto* element = new CCheckElementStr(std::string(1, *p).c_str(), "");
        element->SetActive(TRUE);
        array.Add(element);
    }
}

} // namespace

TEST(CheckArrayTest, SetConfigMovesTheNamedElementsToTheFront)
{
    struct Case {
        const char* text;
        int separator;
        const char* config; // afterwards, in "\n" form
    };
    // Named elements come first in the order given; the others follow with their flags and order
    // unchanged. In the second row C leads and is on, A follows and goes off, and the unnamed B
    // stays on at the end.
    const Case cases[] = {
        {"B\n0\nX\n1", 0, "B\n0\nA\n1\nC\n1"},
        {"C\n1\nA\n0", 0, "C\n1\nA\n0\nB\n1"},
        {"A\n0\nA\n1", 0, "A\n0\nB\n1\nC\n1"},      // a name twice: the first pair holds
        {"B\n2\nC\n1", 0, "B\n0\nC\n1\nA\n1"},      // a flag other than "1" is off
        {"C$0$B$1", 0, "A\n1\nB\n1\nC\n1"},         // the other separator's format matches nothing
        {"C$0$B$1", 1, "C\n0\nB\n1\nA\n1"},
        {"", 0, "A\n1\nB\n1\nC\n1"},
        {"C", 0, "C\n0\nA\n1\nB\n1"},               // a name without its flag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CCheckArray array;
        Fill(array, "ABC");
        array.SetSeparator(c.separator);
        array.SetConfig(c.text);
        // The separator governs reading and writing alike, so it returns to 0 before the
        // comparison and one expected form serves both kinds of input.
        array.SetSeparator(0);
        EXPECT_STREQ(array.GetConfig(), c.config);
    }
}

TEST(CheckArrayTest, NamesCountsAndTheDollarForm)
{
    CCheckArray empty;
    EXPECT_EQ(empty.GetActiveCount(), 0);
    EXPECT_EQ(empty.IsActive("A"), 0);
    EXPECT_STREQ(empty.GetConfig(), "");

    CCheckArray array;
    Fill(array, "AB");
    // Cee is not activated, so the active count stays at 2 and GetNames leaves it out when its
    // last argument is true.
    array.Add(new CCheckElementStr("Cee", "C"));
    EXPECT_EQ(array.GetActiveCount(), 2);
    EXPECT_EQ(array.GetIndex("Cee"), 2);
    EXPECT_EQ(array.GetIndex("cee"), -1);
    EXPECT_EQ(array.IsActive("Cee"), 0);
    EXPECT_EQ(array.GetNames(", ", true, false), "() - A, () - B, (C) - Cee");
    EXPECT_EQ(array.GetNames("|", false, true), "A|B");
    array.SetSeparator(CCheckArray::SeparatorDollar);
    EXPECT_STREQ(array.GetConfig(), "A$1$B$1$Cee$0");

    // The exception arrives as a pointer that the catcher must delete, so it is released here and
    // an int is thrown for EXPECT_THROW to match. If the constructor throws nothing, the check
    // fails.
    EXPECT_THROW(
        {
            try {
                CCheckElementStr unnamed("", "x");
            } catch (CNotSupportedException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST(CheckArrayTest, TheConfigurationIsKeptInTheRegistry)
{
    TempDir dir;
    setenv("VAMBER_SETTINGS", dir.file("settings.db").c_str(), 1);
    Registry::Close();
    {
        CWinApp app("Vamber");
        app.SetRegistryKey("Maker");
        for (int ownKey : {0, 1}) {
            SCOPED_TRACE(ownKey);
            CCheckArray array;
            Fill(array, "ABC");
            EXPECT_EQ(array.SerialConfig(TRUE), 0); // no key yet
            array.SetRegKey("Columns", "Order", ownKey);
            // This holds in the second round too, although the first round stored the same section
            // and entry, so the two ownKey values must use separate places.
            EXPECT_EQ(array.SerialConfig(TRUE), 0); // nothing stored yet
            array.SetConfig("C\n0");
            EXPECT_EQ(array.SerialConfig(FALSE), 1);

            CCheckArray again;
            Fill(again, "ABC");
            again.SetRegKey("Columns", "Order", ownKey);
            EXPECT_EQ(again.SerialConfig(TRUE), 1);
            EXPECT_STREQ(again.GetConfig(), "C\n0\nA\n1\nB\n1");
        }
        EXPECT_EQ(app.GetProfileString("Columns", "Order"), "C\n0\nA\n1\nB\n1");
        app.WriteProfileInt("Columns", "Order", 5); // not a text: kept as it is
        CCheckArray other;
        Fill(other, "ABC");
        other.SetRegKey("Columns", "Order", 0);
        EXPECT_EQ(other.SerialConfig(TRUE), 0);
        EXPECT_STREQ(other.GetConfig(), "A\n1\nB\n1\nC\n1");
    }
    Registry::Close();
    unsetenv("VAMBER_SETTINGS");
}
