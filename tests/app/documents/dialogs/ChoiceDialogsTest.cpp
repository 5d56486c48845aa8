// The dialogs that choose items, show prepared texts or configure the averaging and the BMR
// equation, driven as a user would.
#include "documents/dialogs/DlgAverageResultsInTable.h"
#include "documents/dialogs/DlgCardiologicParams.h"
#include "documents/dialogs/DlgConfigurationBMR.h"
#include "documents/dialogs/DlgDisplayingParameters.h"
#include "documents/dialogs/DlgPredicts.h"
#include "documents/dialogs/DlgSpirometryParameters.h"

#include "../../../../resources/Vamber/resource.h"
#include "../../application/ModalScript.h"
#include "../../application/VamberAppFixture.h"
#include "support/QtApp.h"

#include "ui/ListBox.h"

#include <vector>

namespace {

// Each test scripts the user's steps before it calls DoModal, and the steps run while the dialog
// is open. Selections travel as strings of '0' and '1', one character per list item, both into the
// dialogs and out of them.
class ChoiceDialogsTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
    }
    // Reads the texts from the open dialog's list, so it belongs inside a script step. An id that
    // names another kind of control makes the cast throw.
    static std::vector<CString> Items(CDialog& dialog, int id)
    {
        auto& list = dynamic_cast<CListBox&>(*dialog.GetDlgItem(id));
        std::vector<CString> items(size_t(list.GetCount()));
        for (size_t i = 0; i < items.size(); ++i)
            list.GetText(int(i), items[i]);
        return items;
    }
    // Builds the same '0' and '1' form that SetSelection takes and GetSelection returns, so the
    // results compare directly. Only the first 'count' items are looked at.
    static CString Selected(DialogDriver& driver, int id, int count)
    {
        CString selected;
        for (int i = 0; i < count; ++i)
            selected += driver.IsItemSelected(id, i) ? '1' : '0';
        return selected;
    }
    // Collects the message boxes of one whole test. The count runs on from dialog to dialog, so a
    // later step compares it with what earlier steps left.
    MessageBoxRecorder m_boxes;
};

using ItemList = std::vector<CString>;

TEST_F(ChoiceDialogsTest, CurvesOfferTheGasesUnlessTheApplicationMeasuresNone)
{
    // 'selection' is what the caller passes, 'shown' what the list displays and what OK hands
    // back. The string is fitted to the list: with two items "0111" is cut to "01" and "1" is
    // filled up to "10".
    struct Case {
        int applicationType;
        ItemList items;
        const char* selection;
        const char* shown;
    } cases[] = {
        {0, {"Flow", "Volume", "FO2", "FCO2"}, "1001", "1001"},
        {1, {"Flow", "Volume", "FO2", "FCO2"}, "01", "0100"}, // short: the rest counts as '0'
        {2, {"Flow", "Volume"}, "0111", "01"},
        {3, {"Flow", "Volume"}, "1", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applicationType);
        // Set before the dialog is made, because the application type decides whether the two
        // gases are listed: types 0 and 1 have them, 2 and 3 do not.
        App().m_nAplicationType = c.applicationType;
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(Items(dialog, IDC_DISPLAYING_LIST), c.items);
            EXPECT_EQ(Selected(driver, IDC_DISPLAYING_LIST, int(c.items.size())), CString(c.shown));
            driver.PressOk();
        });
        CDlgDisplayingParameters dialog;
        dialog.SetSelection(c.selection);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetSelection(), CString(c.shown)) << "one character per item";
    }
}

TEST_F(ChoiceDialogsTest, TheLastCurveCannotBeDeselectedNorAFifthChosen)
{
    ModalScript script;
    script.Then([&](CDialog&, DialogDriver& driver) {
        // A click toggles its item. From "1001" this one leaves only item 3, so the next click on
        // item 3 would empty the selection and is ignored.
        driver.ClickItem(IDC_DISPLAYING_LIST, 0);
        EXPECT_EQ(Selected(driver, IDC_DISPLAYING_LIST, 4), CString("0001"));
        driver.ClickItem(IDC_DISPLAYING_LIST, 3); // the last one chosen
        EXPECT_EQ(Selected(driver, IDC_DISPLAYING_LIST, 4), CString("0001"));
        EXPECT_TRUE(m_boxes.Boxes().empty()) << "kept without a message";
        driver.ClickItem(IDC_DISPLAYING_LIST, 1);
        driver.ClickItem(IDC_DISPLAYING_LIST, 2);
        driver.ClickItem(IDC_DISPLAYING_LIST, 0);
        EXPECT_EQ(Selected(driver, IDC_DISPLAYING_LIST, 4), CString("1111"));
        // With all four chosen, item 3 is no longer the last one and can be deselected, which
        // gives the "1110" read after OK.
        driver.ClickItem(IDC_DISPLAYING_LIST, 3);
        driver.PressOk();
    });
    CDlgDisplayingParameters dialog;
    dialog.SetSelection("1001");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelection(), CString("1110"));
}

TEST_F(ChoiceDialogsTest, ANinthEcgValueIsRefusedAndRemoveAllClearsEveryOne)
{
    // Exactly eight of the 132 values are set, the most the dialog accepts, so the very next
    // choice is one too many.
    CString given(CString('0', 132));
    for (int i : {0, 12, 13, 50, 60, 70, 100, 131})
        given.SetAt(i, '1');
    // Each DoModal takes the next step of the script: the first belongs to 'dialog', the second to
    // 'again'. Both dialogs start from the same 'given'.
    ModalScript script;
    script
        .Then([&](CDialog& dialog, DialogDriver& driver) {
            const ItemList items = Items(dialog, IDC_CARDIOLOGIC_LIST);
            ASSERT_EQ(items.size(), 132u);
            // The index is wave times 12 plus lead, both from 0. 13 is 1 * 12 + 1, the second wave
            // in lead II; 131 is 10 * 12 + 11, the last wave in V6.
            EXPECT_EQ(items[0], CString("Pa I"));
            EXPECT_EQ(items[13], CString("P'a II")); // wave by wave, twelve leads each
            EXPECT_EQ(items[131], CString("S'a V6"));
            EXPECT_EQ(Selected(driver, IDC_CARDIOLOGIC_LIST, 132), given);

            driver.ClickItem(IDC_CARDIOLOGIC_LIST, 5);
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.LastText(), CString("Exceed acceptable params count."));
            // The refused item must also go back to unselected, or the list would show nine
            // values.
            EXPECT_FALSE(driver.IsItemSelected(IDC_CARDIOLOGIC_LIST, 5));
            driver.ClickItem(IDC_CARDIOLOGIC_LIST, 100); // one less, then the ninth fits
            driver.ClickItem(IDC_CARDIOLOGIC_LIST, 5);
            EXPECT_EQ(m_boxes.Boxes().size(), 1u);
            driver.PressOk();
        })
        .Then([&](CDialog&, DialogDriver& driver) {
            driver.Click(IDC_CARDIOLOGIC_REMOVE_ALL);
            EXPECT_EQ(Selected(driver, IDC_CARDIOLOGIC_LIST, 132), CString(CString('0', 132)));
            // The count starts again from none: eight may be chosen anew.
            for (int i = 0; i < 8; ++i)
                driver.ClickItem(IDC_CARDIOLOGIC_LIST, 20 + i);
            // The one box is still that of the first dialog, so none of the eight new choices was
            // refused.
            EXPECT_EQ(m_boxes.Boxes().size(), 1u);
            driver.PressOk();
        });
    CDlgCardiologicParams dialog;
    dialog.SetSelection(given);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The first dialog swapped value 100 for value 5; the other seven stay as given.
    CString expected = given;
    expected.SetAt(100, '0');
    expected.SetAt(5, '1');
    EXPECT_EQ(dialog.GetSelection(), expected);

    CDlgCardiologicParams again;
    again.SetSelection(given);
    ASSERT_EQ(again.DoModal(), IDOK);
    // Items 20 to 27 are set: 20 zeros, 8 ones and 104 zeros make up the 132.
    EXPECT_EQ(again.GetSelection(), CString(CString('0', 20)) + CString('1', 8) + CString('0', 104));
    EXPECT_TRUE(script.Done());
}

TEST_F(ChoiceDialogsTest, CancelLeavesTheSelectionAsGiven)
{
    ModalScript script;
    script.Then([](CDialog&, DialogDriver& driver) {
        driver.Click(IDC_CARDIOLOGIC_REMOVE_ALL);
        driver.PressCancel();
    });
    CDlgCardiologicParams dialog;
    // The short string also shows that Cancel returns the very text given: it comes back as "11",
    // not filled up to 132 characters.
    dialog.SetSelection("11");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetSelection(), CString("11"));
}

TEST_F(ChoiceDialogsTest, PreparedTextsGoIntoTheirStaticsInTheCallersOrder)
{
    // 'statics' holds the control ids by text index, and they do not simply ascend. In the
    // spirometry dialog text 9 goes to 1124 and text 10 to 1123; in the predicts dialog text 4
    // goes to 1126. 'make' builds a fresh dialog behind the common CDlgTexts type.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CDlgTexts>()> make;
        std::vector<int> statics;
    } cases[] = {
        {"spirometry parameters", [] { return std::make_unique<CDlgSpirometryParameters>(); },
         {1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121, 1122, 1124, 1123, 1125}},
        {"predicts", [] { return std::make_unique<CDlgPredicts>(); },
         {1130, 1131, 1132, 1133, 1126, 1127, 1128, 1129, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CDlgTexts> dialog = c.make();
        // An ASSERT, because the step below takes one id from 'statics' for each text and both
        // lists must be equally long.
        ASSERT_EQ(dialog->GetTextCount(), int(c.statics.size()));
        // The texts are handed over before DoModal, so the dialog has to keep them until its
        // statics can show them.
        for (int i = 0; i < dialog->GetTextCount(); ++i) {
            CString text;
            text.Format("text %d", i);
            dialog->SetText(i, text);
        }
        // The index equal to the count is the first one out of range. The step then finds every
        // static with its own text, so the extra one has overwritten nothing.
        dialog->SetText(dialog->GetTextCount(), "beyond"); // ignored
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            for (size_t i = 0; i < c.statics.size(); ++i) {
                CString text;
                text.Format("text %d", int(i));
                EXPECT_EQ(driver.Text(c.statics[i]), text) << c.statics[i];
            }
            driver.PressOk();
        });
        EXPECT_EQ(dialog->DoModal(), IDOK);
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(ChoiceDialogsTest, AveragingShowsItsIntervalPhaseKindAndPhaseEndsAndHandsTheChoiceBack)
{
    // The seven intervals offered belong to buttons 0 to 6 in this order. An interval that is not
    // among them, such as 45 or -1, falls back to button 0.
    struct Case {
        int interval;
        int shown; // index of the button checked
    } cases[] = {{0, 0}, {15, 1}, {30, 2}, {60, 3}, {120, 4}, {180, 5}, {99999, 6}, {45, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            // The button is addressed as the first id plus its index, so the seven resource ids
            // must stay consecutive and in the order of the intervals.
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(driver.Check(IDC_AVERAGE_EVERY_BREATH + i), UINT(i == c.shown)) << i;
            // Phase kind 1 is the IDC_AVERAGE_REAL button. The phases were not asked for with
            // SetConsiderPhases, so their box starts unchecked.
            EXPECT_EQ(driver.Check(IDC_AVERAGE_REAL), 1u);
            EXPECT_EQ(driver.Check(IDC_AVERAGE_CONSIDER_PHASES), 0u);
            driver.PressCancel();
        });
        CDlgAverageResultsInTable dialog;
        dialog.SetInterval(c.interval);
        dialog.SetPhaseKind(1);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // The flag is used twice, as the application's setting, which enables the every-phase button,
    // and as the dialog's initial choice. The two are always equal here, so no mixed case is
    // covered.
    for (const BOOL phases : {FALSE, TRUE}) {
        App().m_bPhasesDefined = phases;
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            EXPECT_EQ(driver.IsEnabled(IDC_AVERAGE_EVERY_PHASE), bool(phases));
            EXPECT_EQ(driver.Check(IDC_AVERAGE_CONSIDER_PHASES), UINT(phases));
            // Every setting is moved away from what the caller gave: the interval from 30 to
            // button 4, which is 120, the phase kind from 0 to 1, and the phases box to its
            // opposite. A value merely passed through would therefore fail.
            driver.SetCheck(IDC_AVERAGE_EVERY_BREATH + 4, true);
            driver.SetCheck(IDC_AVERAGE_REAL, true);
            driver.SetCheck(IDC_AVERAGE_CONSIDER_PHASES, !phases);
            driver.PressOk();
        });
        CDlgAverageResultsInTable dialog;
        dialog.SetInterval(30);
        dialog.SetPhaseKind(0);
        dialog.SetConsiderPhases(phases);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetInterval(), 120);
        EXPECT_EQ(dialog.GetPhaseKind(), 1);
        EXPECT_EQ(dialog.GetConsiderPhases(), !phases);
    }
    // The buttons run from 0 to 6, so 7 and -1 are the nearest indexes outside and both give -1.
    EXPECT_EQ(CDlgAverageResultsInTable::IntervalOf(7), -1);
    EXPECT_EQ(CDlgAverageResultsInTable::IntervalOf(-1), -1);
}

TEST_F(ChoiceDialogsTest, BmrAuthorIsShownAndStoredByTheDialogItself)
{
    // The stored author counts from 1 and the buttons from 0, so author 3 checks button 2 and a
    // click on button 1 stores 2. The first row presses OK without a click and must keep its
    // author.
    struct Case {
        int stored;
        int checked; // button index, -1 none
        int clicked; // -1 none
        int after;
    } cases[] = {{3, 2, -1, 3}, {1, 0, 1, 2}, {2, 1, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        App().m_nBMRAuthor = c.stored;
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            // The three button ids must be consecutive, as the index is added to the first one.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(driver.Check(IDC_BMR_HARRIS_BENEDICT + i), UINT(i == c.checked)) << i;
            if (c.clicked >= 0)
                driver.SetCheck(IDC_BMR_HARRIS_BENEDICT + c.clicked, true);
            driver.PressOk();
        });
        CDlgConfigurationBMR dialog;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(App().m_nBMRAuthor, c.after);
        // The dialog writes the author both to the application and to its settings. The default of
        // 0 is no valid expectation in any row, so a missing entry cannot pass for a stored one.
        EXPECT_EQ(int(App().GetProfileInt("Settings", "BMRAuthor", 0)), c.after) << "in the store";
    }
    // Cancel changes nothing.
    ModalScript script;
    // The last row above left author 3. The click on the first button would make it 1, so the 3
    // found afterwards shows that Cancel dropped the click.
    script.Then([](CDialog&, DialogDriver& driver) {
        driver.SetCheck(IDC_BMR_HARRIS_BENEDICT, true);
        driver.PressCancel();
    });
    CDlgConfigurationBMR dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(App().m_nBMRAuthor, 3);
}

} // namespace
