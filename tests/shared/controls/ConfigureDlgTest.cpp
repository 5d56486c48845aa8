/*
 * Runs the dialog in which a user reorders and checks the elements of an array, and tests what it
 * shows and what it gives back. The fixture's Configure installs a handler that takes the place of
 * the modal loop, then calls the array's own Configure. The handler records the title and passes
 * the dialog and a driver to the test's callback, which acts as the user and closes the dialog.
 * Configure returns 1 when a changed configuration was confirmed and 0 otherwise, and GetConfig
 * then shows what reached the array.
 */
#include "../../../resources/Tolmar/resource.h"
#include "controls/CheckArray.h"
#include "controls/ConfigureDlg.h"
#include "core/Resources.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "ui/Dialog.h"
#include "ui/UiHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The two strings run in parallel, so active needs a character for each name. "ABC" with "101"
// gives A on, B off and C on.
void Fill(CCheckArray& array, const char* names, const char* active)
{
    for (int i = 0; names[i]; ++i) {
        auto* element = new CCheckElementStr(std::string(1, names[i]).c_str(), "");
        element->SetActive(active[i] == '1');
        array.Add(element);
    }
}

// Runs 'user' on the dialog that Configure shows, then lets Configure return.
class ConfigureDlgTest : public testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    void TearDown() override { UiHooks::SetModalDialogHandler(std::move(m_previous)); }

    int Configure(CCheckArray& array, int flags, const std::function<void(CConfigureDlg&, DialogDriver&)>& user,
                  UINT captionId = 0, const char* caption = nullptr)
    {
        m_previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
            // The cast to a reference throws std::bad_cast if some other dialog comes up, so a
            // callback cannot run on the wrong type.
            auto& configure = dynamic_cast<CConfigureDlg&>(dialog);
            DialogDriver driver(dialog);
            CString title;
            dialog.GetWindowText(title);
            // The title is copied while the dialog still exists, because the tests compare it
            // after Configure has returned.
            m_title = title;
            user(configure, driver);
            // A confirmed change still makes Configure return 1 in the tests below, so the outcome
            // of PressOk prevails over this value.
            return IDCANCEL;
        });
        return array.Configure(flags, captionId, caption);
    }

    CString m_title;
    UiHooks::ModalDialogHandler m_previous;
};

TEST_F(ConfigureDlgTest, ShowsTheConfigurationAndOffersOnlyWhatTheFlagsAllow)
{
    struct Case {
        int flags;
        bool withDefault;
        bool sort;
        bool reset;
        bool drag;
    };
    // The flags are bits: 1 allows dragging, 2 shows Sort and 4 shows Reset, so 7 asks for all
    // three. Reset also needs a saved default, which is why the last row differs from the one
    // before it.
    const Case cases[] = {
        {0, true, false, false, false},
        {1, true, false, false, true},
        {2, true, true, false, false},
        {4, true, false, true, false},
        {7, true, true, true, true},
        {7, false, true, false, true}, // no default: no Reset
    };
    for (const Case& c : cases) {
        CCheckArray array;
        Fill(array, "ABC", "101");
        if (c.withDefault)
            array.SaveCurrentConfigAsDefault();
        // The expectations sit inside the callback and would be skipped without notice if no
        // dialog appeared; this flag turns that into a failure.
        bool seen = false;
        EXPECT_EQ(Configure(array, c.flags, [&](CConfigureDlg& dialog, DialogDriver& driver) {
                      seen = true;
                      CString shown;
                      dialog.List().GetData(shown);
                      EXPECT_EQ(shown, CString("A\n1\nB\n0\nC\n1"));
                      EXPECT_EQ(driver.IsVisible(IDC_CONFIG_SORT), c.sort) << c.flags;
                      EXPECT_EQ(driver.IsVisible(IDC_CONFIG_RESET), c.reset) << c.flags;
                      // Both buttons are enabled because the checks are mixed: A and C are on, B
                      // is off.
                      EXPECT_TRUE(driver.IsEnabled(IDC_CHECK_ALL));
                      EXPECT_TRUE(driver.IsEnabled(IDC_CHECK_NONE));
                      EXPECT_TRUE(driver.HasFocus(IDC_CHECK_LIST));
                      // The drag switch: a drop moves an item only where dragging is allowed.
                      EXPECT_EQ(dialog.List().BeginDrag(CPoint(60, 3)) != FALSE, c.drag);
                      driver.PressOk();
                  }),
                  0);
        EXPECT_TRUE(seen);
    }
}

TEST_F(ConfigureDlgTest, OkAppliesOnlyAChangedConfiguration)
{
    CCheckArray array;
    Fill(array, "ABC", "101");
    // Unchanged: OK counts as Cancel.
    EXPECT_EQ(Configure(array, 7, [](CConfigureDlg&, DialogDriver& driver) { driver.PressOk(); }), 0);
    // Changed, then cancelled: nothing applied.
    EXPECT_EQ(Configure(array, 7, [](CConfigureDlg&, DialogDriver& driver) {
                  driver.Click(IDC_CHECK_NONE);
                  driver.PressCancel();
              }),
              0);
    EXPECT_EQ(CString(array.GetConfig()), CString("A\n1\nB\n0\nC\n1"));
    // Changed and confirmed.
    EXPECT_EQ(Configure(array, 7, [](CConfigureDlg& dialog, DialogDriver& driver) {
                  dialog.List().SetItemData(1, 1);
                  driver.PressOk();
              }),
              1);
    EXPECT_EQ(CString(array.GetConfig()), CString("A\n1\nB\n1\nC\n1"));
    // Changed back by hand to what it was: unchanged.
    EXPECT_EQ(Configure(array, 7, [](CConfigureDlg& dialog, DialogDriver& driver) {
                  // Switching A off and on again restores the opening text, so OK must compare
                  // content and not merely note that something was touched.
                  dialog.List().SetItemData(0, 0);
                  dialog.List().SetItemData(0, 1);
                  driver.PressOk();
              }),
              0);
}

TEST_F(ConfigureDlgTest, AllAndNoneFollowTheChecks)
{
    CCheckArray array;
    Fill(array, "ABC", "101");
    Configure(array, 7, [](CConfigureDlg& dialog, DialogDriver& driver) {
        driver.Click(IDC_CHECK_ALL);
        EXPECT_FALSE(dialog.List().IsAnyUnchecked());
        EXPECT_FALSE(driver.IsEnabled(IDC_CHECK_ALL));
        EXPECT_TRUE(driver.IsEnabled(IDC_CHECK_NONE));

        // A button disabled while it has the focus hands it to OK.
        dialog.GetDlgItem(IDC_CHECK_NONE)->SetFocus();
        // With nothing left checked the None button has no more to do and is disabled, and the
        // focus it held has to move on.
        driver.Click(IDC_CHECK_NONE);
        EXPECT_FALSE(dialog.List().IsAnyChecked());
        EXPECT_FALSE(driver.IsEnabled(IDC_CHECK_NONE));
        EXPECT_TRUE(driver.HasFocus(IDOK));

        // A toggle in the list (code 40) updates both.
        dialog.List().SetCurSel(2);
        // The space toggles the selected C, which leaves one item checked and two unchecked, so
        // All and None both have work again.
        dialog.List().SendMessage(WM_CHAR, ' ');
        EXPECT_TRUE(driver.IsEnabled(IDC_CHECK_ALL));
        EXPECT_TRUE(driver.IsEnabled(IDC_CHECK_NONE));
        driver.PressOk();
    });
    EXPECT_EQ(CString(array.GetConfig()), CString("A\n0\nB\n0\nC\n1"));
}

TEST_F(ConfigureDlgTest, SortAndResetTakeTurns)
{
    CCheckArray array;
    Fill(array, "CAB", "110");
    array.SaveCurrentConfigAsDefault();
    // The saved default is C on, A on, B off. This gives the array a different order and different
    // checks, so that Sort and Reset each have something to change.
    array.SetConfig("B\n1\nC\n0\nA\n1");
    EXPECT_EQ(Configure(array, 7, [](CConfigureDlg& dialog, DialogDriver& driver) {
                  driver.Click(IDC_CONFIG_SORT);
                  CString shown;
                  dialog.List().GetData(shown);
                  // Checks travel with their names: B was on and C off before the sort, and they
                  // still are afterwards.
                  EXPECT_EQ(shown, CString("A\n1\nB\n1\nC\n0"));
                  EXPECT_FALSE(driver.IsEnabled(IDC_CONFIG_SORT));
                  EXPECT_TRUE(driver.IsEnabled(IDC_CONFIG_RESET));

                  driver.Click(IDC_CONFIG_RESET);
                  dialog.List().GetData(shown);
                  EXPECT_EQ(shown, CString("C\n1\nA\n1\nB\n0"));
                  EXPECT_TRUE(driver.IsEnabled(IDC_CONFIG_SORT));
                  EXPECT_FALSE(driver.IsEnabled(IDC_CONFIG_RESET));

                  // A drop (code 41) offers both again.
                  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHECK_LIST, CCheckDragListBox::NotifyDropped),
                                     reinterpret_cast<LPARAM>(dialog.List().m_hWnd));
                  // Only the notification is sent and no item moves, so the list still holds the
                  // default when OK is pressed. That differs from the configuration at opening,
                  // hence the result 1.
                  EXPECT_TRUE(driver.IsEnabled(IDC_CONFIG_SORT));
                  EXPECT_TRUE(driver.IsEnabled(IDC_CONFIG_RESET));
                  driver.PressOk();
              }),
              1);
    EXPECT_EQ(CString(array.GetConfig()), CString("C\n1\nA\n1\nB\n0"));
}

TEST_F(ConfigureDlgTest, TheTitleIsTheStringOrTheGivenCaptionAndADollarArrayRoundTrips)
{
    CCheckArray array;
    array.SetSeparator(CCheckArray::SeparatorDollar);
    Fill(array, "AB", "10");
    EXPECT_EQ(Configure(array, 1, [](CConfigureDlg& dialog, DialogDriver& driver) {
                  CString shown;
                  dialog.List().GetData(shown);
                  // The dialog's list works with line breaks whatever separator the array uses.
                  // The array's own form returns after OK, as "A$1$B$1" shows below.
                  EXPECT_EQ(shown, CString("A\n1\nB\n0"));
                  dialog.List().SetItemData(1, 1);
                  driver.PressOk();
              }, IDS_CONFIGURE_PARAMS, "ignored"),
              1);
    // A string id that can be loaded takes precedence over the caption passed with it. With id 0
    // the caption is used, and with neither a string nor a caption the dialog keeps its own title.
    EXPECT_EQ(m_title, CString("Configure parameters"));
    EXPECT_EQ(CString(array.GetConfig()), CString("A$1$B$1"));

    Configure(array, 1, [](CConfigureDlg&, DialogDriver& driver) { driver.PressCancel(); }, 0, "Columns");
    EXPECT_EQ(m_title, CString("Columns"));
    Configure(array, 1, [](CConfigureDlg&, DialogDriver& driver) { driver.PressCancel(); }, 39999, nullptr);
    EXPECT_EQ(m_title, CString("Configure")); // the dialog's own title
}

} // namespace
