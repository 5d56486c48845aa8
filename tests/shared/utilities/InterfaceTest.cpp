/*
 * Tests message boxes, the deletion of a selected list line and the text editing dialog without a
 * person at the screen. Message boxes are caught by a recorder that supplies the answers and keeps
 * text and type. The dialog is handed to a handler, in which each test acts as the user through a
 * DialogDriver. The list box tests work on a real control inside a visible parent window.
 */
#include "../../../resources/Tolmar/resource.h"
#include "shared/controls/TestParent.h"
#include "core/Resources.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "ui/Dialog.h"
#include "ui/Edit.h"
#include "ui/ListBox.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"
#include "utilities/EditTextDlg.h"
#include "utilities/Interface.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST(MsgBoxTest, ShowsTheTextOrTheStringWithItsTypeAndReturnsTheButton)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    // The prepared answer serves the first box only; the two after it come back with IDOK and
    // IDYES.
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(MsgBox(IDS_PARAMS_NOT_SAVED, MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    EXPECT_EQ(MsgBox("Plain", MB_OK), IDOK);
    // A null text is accepted and shows an empty box.
    EXPECT_EQ(MsgBox(nullptr, MB_YESNO), IDYES);
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, CString("Can't save parameters! File access denied!"));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Boxes()[1].text, CString("Plain"));
    EXPECT_EQ(boxes.Boxes()[2].text, CString(""));

    Resources::SetLanguage(Resources::Polish);
    MsgBox(IDS_PARAMS_NOT_SAVED, MB_OK);
    // The language is shared by the whole program, so it is set back before the checks. They only
    // ask that the Polish text exists and differs from the English one.
    Resources::SetLanguage(Resources::English);
    EXPECT_NE(boxes.LastText(), CString("Can't save parameters! File access denied!"));
    EXPECT_FALSE(boxes.LastText().IsEmpty());
}

TEST(DeleteListBoxCurSelStringTest, SelectsTheLineThatTakesThePlace)
{
    EnsureQtApplication();
    TestParent parent;
    parent.CreateVisible();
    struct Case {
        int count;
        int selected;  // -1: none
        int result;
        int selection; // afterwards
    };
    // Result 2 means a line was deleted and another is now selected, 0 that the list became empty,
    // and -1 that nothing was deleted. The selection keeps its index unless the last line went:
    // deleting index 2 of 3 leaves index 1 selected.
    const Case cases[] = {
        {3, 0, 2, 0}, {3, 1, 2, 1}, {3, 2, 2, 1}, // the last: the one before it
        {1, 0, 0, -1},                            // empty now: no selection
        {3, -1, -1, -1},                          // nothing selected: failure
    };
    for (const Case& c : cases) {
        CListBox box;
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 10));
        for (int i = 0; i < c.count; ++i)
            box.AddString(CString("line ") + char('0' + i));
        box.SetCurSel(c.selected);
        EXPECT_EQ(DeleteListBoxCurSelString(&box), c.result) << c.count << " " << c.selected;
        EXPECT_EQ(box.GetCurSel(), c.selection) << c.count << " " << c.selected;
        if (c.result == 2) {
            CString text;
            box.GetText(c.selection, text);
            EXPECT_NE(text, CString("line ") + char('0' + c.selected));
        }
        // The boxes of all cases share one parent and one control id, so each is removed before
        // the next is created.
        box.DestroyWindow();
    }
    EXPECT_EQ(DeleteListBoxCurSelString(nullptr), -1);
    parent.DestroyWindow();
}

class EditTextTest : public testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    void TearDown() override { UiHooks::SetModalDialogHandler(std::move(m_previous)); }

    // Opens the editing dialog and lets the given function play the user. The handler notes the
    // title before the user acts, as the window is there only while the dialog runs. Its own
    // return value does not hide a press of OK: with a changed text, the tests still expect IDOK.
    int Edit(CString& text, const char* caption, const char* paste, const std::function<void(CDialog&, DialogDriver&)>& user)
    {
        m_previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
            DialogDriver driver(dialog);
            dialog.GetWindowText(m_title);
            user(dialog, driver);
            return IDCANCEL;
        });
        return TolmarEditText(text, caption, paste);
    }

    CString m_title;
    UiHooks::ModalDialogHandler m_previous;
};

TEST_F(EditTextTest, OnlyAChangedTextComesBackWithOk)
{
    CString text = "Rest 3 min.";
    // OK with an unchanged text counts as a cancel, so a caller can take IDOK to mean that there
    // is something new to keep.
    EXPECT_EQ(Edit(text, "Comment", "", [](CDialog&, DialogDriver& driver) {
                  EXPECT_EQ(driver.Text(IDC_EDIT_TEXT), CString("Rest 3 min."));
                  EXPECT_TRUE(driver.HasFocus(IDC_EDIT_TEXT));
                  EXPECT_FALSE(driver.IsVisible(IDC_PASTE_STD)); // nothing to paste
                  driver.PressOk();
              }),
              IDCANCEL);
    EXPECT_EQ(m_title, CString("Comment"));

    // A null caption falls back to "Edit text", and cancelling leaves the caller's string as it
    // was in spite of the edit.
    EXPECT_EQ(Edit(text, nullptr, nullptr, [](CDialog&, DialogDriver& driver) {
                  driver.SetText(IDC_EDIT_TEXT, "Rest 5 min.");
                  driver.PressCancel();
              }),
              IDCANCEL);
    EXPECT_EQ(text, CString("Rest 3 min."));
    EXPECT_EQ(m_title, CString("Edit text"));

    EXPECT_EQ(Edit(text, nullptr, nullptr, [](CDialog&, DialogDriver& driver) {
                  driver.SetText(IDC_EDIT_TEXT, "Rest 5 min.");
                  driver.PressOk();
              }),
              IDOK);
    EXPECT_EQ(text, CString("Rest 5 min."));
}

TEST_F(EditTextTest, PasteStdReplacesTheSelectionUndoablyAndTheFieldHoldsAtMost2048Characters)
{
    CString text = "Test stopped: X.";
    EXPECT_EQ(Edit(text, nullptr, "fatigue", [](CDialog& dialog, DialogDriver& driver) {
                  auto* editor = dynamic_cast<CEdit*>(dialog.GetDlgItem(IDC_EDIT_TEXT));
                  // A failed ASSERT leaves only this lambda, with OK not pressed.
                  ASSERT_NE(editor, nullptr);
                  EXPECT_TRUE(driver.IsVisible(IDC_PASTE_STD));
                  // "Test stopped: " takes positions 0 to 13, so the X is the range 14 to 15. The
                  // seven letters pasted there stay selected, which gives 14 to 21 below.
                  editor->SetSel(14, 15); // the X
                  driver.Click(IDC_PASTE_STD);
                  EXPECT_EQ(driver.Text(IDC_EDIT_TEXT), CString("Test stopped: fatigue."));
                  int start = 0, end = 0;
                  editor->GetSel(start, end);
                  EXPECT_EQ(start, 14);
                  EXPECT_EQ(end, 21);
                  EXPECT_TRUE(driver.HasFocus(IDC_EDIT_TEXT));
                  EXPECT_TRUE(editor->CanUndo());
                  EXPECT_EQ(editor->GetLimitText(), 2048u);
                  driver.PressOk();
              }),
              IDOK);
    EXPECT_EQ(text, CString("Test stopped: fatigue."));
}

} // namespace
