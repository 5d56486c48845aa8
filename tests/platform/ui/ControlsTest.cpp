/*
 * Tests the MFC-style control classes together with the Qt widgets behind them. Controls are
 * mostly made by the factory from a window class name, worked through Qt mouse and key events or
 * Windows messages, and then checked from three sides: the wrapper's getters, the widget's own
 * state and the log of the parent window. A rule that returns throughout is that user actions are
 * reported to the parent, while changes made by the program mostly are not. Log entries pile up
 * during a test, so it is cleared before a step whose reports are counted or must be absent.
 */
#include "ControlParent.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/DateTimeCtrl.h"
#include "ui/DragListBox.h"
#include "ui/Edit.h"
#include "ui/ListBox.h"
#include "ui/ListCtrl.h"
#include "ui/ProgressCtrl.h"
#include "ui/ScrollBar.h"
#include "ui/SliderCtrl.h"
#include "ui/SpinButtonCtrl.h"
#include "ui/Static.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh visible parent with an empty log. Controls made by Add delete themselves
// with their window; lists that a test creates as local objects have their window destroyed before
// the object goes out of scope.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        parent.CreateVisible();
        ASSERT_TRUE(parent.GetSafeHwnd());
    }
    // One test has already destroyed the parent when it gets here, so this second call must do no
    // harm.
    void TearDown() override { parent.DestroyWindow(); }

    // Builds the text that CControlParent::OnCommand logs, for example "cmd 10 0" for id 10 and
    // code 0. The two formats must stay the same, or checks for a missing entry would pass without
    // testing anything.
    static std::string Cmd(int id, UINT code) { return "cmd " + std::to_string(id) + " " + std::to_string(code); }

    CControlParent parent;
};

// Gives null for a missing control as well as for one of another class, so a single check covers
// both.
CButton* AsButton(CWnd* wnd) { return dynamic_cast<CButton*>(wnd); }

} // namespace

TEST_F(ControlsTest, FactoryMakesTheClassOfTheTemplateEntryWithItsIdTextAndPlace)
{
    CWnd* button = parent.Add("BUTTON", 10, BS_PUSHBUTTON, CRect(5, 6, 85, 30), "&Start");
    CWnd* label = parent.Add("STATIC", -1, SS_RIGHT, CRect(0, 40, 100, 60), "Tlak \xE8\x9A");
    ASSERT_NE(AsButton(button), nullptr);
    ASSERT_NE(dynamic_cast<CStatic*>(label), nullptr);
    EXPECT_EQ(parent.GetDlgItem(10), button);
    CRect rect;
    button->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates; they are turned into the parent's client
    // coordinates to compare with the rectangle given to Add.
    parent.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(5, 6, 85, 30));
    CString text;
    label->GetWindowText(text);
    // The program gets back the bytes it passed in, while the Qt label below holds the converted
    // Unicode text.
    EXPECT_EQ(text, CString("Tlak \xE8\x9A"));
    // Windows-1250 č and š reach Qt as Unicode.
    EXPECT_EQ(qobject_cast<QLabel*>(label->GetWidget())->text(), QString::fromUtf8("Tlak \u010D\u0161"));
    EXPECT_TRUE(qobject_cast<QLabel*>(label->GetWidget())->alignment() & Qt::AlignRight);
    // "&" marks a mnemonic, "&&" shows one ampersand, unless the label takes its text as it is.
    label->SetWindowText("&Charts && pages");
    EXPECT_EQ(qobject_cast<QLabel*>(label->GetWidget())->text(), QString("Charts & pages"));
    label->GetWindowText(text);
    // Reading the text back gives the marks as they were set, not the text as it is shown.
    EXPECT_EQ(text, CString("&Charts && pages"));
    CWnd* plain = parent.Add("STATIC", -1, SS_LEFT | SS_NOPREFIX, CRect(0, 60, 100, 80), "A&B");
    EXPECT_EQ(qobject_cast<QLabel*>(plain->GetWidget())->text(), QString("A&B"));

    // The factory has no class for this name, so it returns null instead of some general window.
    Resources::DialogControl unknown{"SysTreeView32", "", 0, 11, 0, 0, 0, 0, WS_CHILD, 0};
    EXPECT_EQ(CreateDialogControl(unknown, &parent, CRect(0, 0, 10, 10)), nullptr);
}

TEST_F(ControlsTest, FactoryControlsGoWithTheirParent)
{
    CWnd* button = parent.Add("button", 10, BS_PUSHBUTTON, CRect(0, 0, 50, 20), "OK");
    ASSERT_NE(button, nullptr);
    // The handle is saved first, because button points to a deleted object after DestroyWindow.
    HWND hwnd = button->GetSafeHwnd();
    parent.DestroyWindow();
    // The object deleted itself with its window (the sanitizer build catches a leak or a double delete).
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(ControlsTest, CheckBoxesReportClicksAndTheAutomaticKindsToggle)
{
    // The states are those after the first, second and third click, starting from 0. BS_AUTO3STATE
    // goes 0, 1, 2 and back to 0. The kinds without AUTO stay at 0, because changing them is left
    // to the program, but they still report their clicks.
    struct Case {
        DWORD style;
        std::vector<int> statesAfterClicks;
    } cases[] = {
        {BS_CHECKBOX, {0, 0, 0}},
        {BS_AUTOCHECKBOX, {1, 0, 1}},
        {BS_AUTO3STATE, {1, 2, 0}},
        {BS_3STATE, {0, 0, 0}},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Each box gets its own id, since those of earlier rounds still exist in the parent and
        // are looked up by id below.
        CButton* box = AsButton(parent.Add("BUTTON", ++id, c.style, CRect(0, 0, 120, 20), "Check"));
        ASSERT_NE(box, nullptr);
        parent.log.clear();
        // Mouse, space bar, BM_CLICK: each a user click.
        QTest::mouseClick(box->GetWidget(), Qt::LeftButton, {}, QPoint(8, 10));
        EXPECT_EQ(box->GetCheck(), c.statesAfterClicks[0]);
        QTest::keyClick(box->GetWidget(), Qt::Key_Space);
        EXPECT_EQ(box->GetCheck(), c.statesAfterClicks[1]);
        box->SendMessage(BM_CLICK);
        EXPECT_EQ(box->GetCheck(), c.statesAfterClicks[2]);
        EXPECT_EQ(parent.Count(Cmd(id, BN_CLICKED)), 3);
        // Setting the state is no click.
        box->SetCheck(BST_CHECKED);
        EXPECT_EQ(box->GetCheck(), BST_CHECKED);
        EXPECT_EQ(parent.Count(Cmd(id, BN_CLICKED)), 3);
        // Goes through the parent by id and must reach the same box as the calls on the object.
        parent.CheckDlgButton(id, BST_UNCHECKED);
        EXPECT_EQ(parent.IsDlgButtonChecked(id), BST_UNCHECKED);
    }
}

TEST_F(ControlsTest, AutomaticRadioButtonsUncheckTheRestOfTheirGroupOnly)
{
    // WS_GROUP opens a group that lasts until the next control with that style: A, B and C form
    // one, D and E the next.
    CButton* a = AsButton(parent.Add("BUTTON", 1001, BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 0, 80, 20), "A"));
    CButton* b = AsButton(parent.Add("BUTTON", 1002, BS_AUTORADIOBUTTON, CRect(0, 20, 80, 40), "B"));
    CButton* c = AsButton(parent.Add("BUTTON", 1003, BS_AUTORADIOBUTTON, CRect(0, 40, 80, 60), "C"));
    CButton* other = AsButton(parent.Add("BUTTON", 1004, BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 60, 80, 80), "D"));
    CButton* plain = AsButton(parent.Add("BUTTON", 1005, BS_RADIOBUTTON, CRect(0, 80, 80, 100), "E"));
    ASSERT_TRUE(a && b && c && other && plain);
    // D is checked first, so that it would show if the changes among A, B and C reached beyond
    // their group.
    other->SetCheck(BST_CHECKED);
    a->SetCheck(BST_CHECKED);
    // A is checked at this point, so the click has to do two things: check C and uncheck A.
    QTest::mouseClick(c->GetWidget(), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(c->GetCheck(), BST_CHECKED);
    EXPECT_EQ(a->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(b->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(other->GetCheck(), BST_CHECKED); // another group
    EXPECT_TRUE(parent.Has(Cmd(1003, BN_CLICKED)));
    // Two radio buttons of one parent widget are not exclusive by Qt's rule here.
    plain->SetCheck(BST_CHECKED);
    EXPECT_EQ(other->GetCheck(), BST_CHECKED);
    // A plain radio button leaves its state to the program.
    plain->SetCheck(BST_UNCHECKED);
    plain->SendMessage(BM_CLICK);
    EXPECT_EQ(plain->GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(parent.Has(Cmd(1005, BN_CLICKED)));
    // A plain radio button reports a double click with a code of its own.
    QTest::mouseDClick(plain->GetWidget(), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(parent.Has(Cmd(1005, BN_DOUBLECLICKED)));
}

TEST_F(ControlsTest, PushButtonsClickAndSwitchDefault)
{
    CButton* button = AsButton(parent.Add("BUTTON", IDOK, BS_PUSHBUTTON, CRect(0, 0, 80, 24), "OK"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(parent.Has(Cmd(IDOK, BN_CLICKED)));
    button->SetButtonStyle(BS_DEFPUSHBUTTON);
    // The type is held in the low bits of the style, so the mask removes the rest before
    // comparing.
    EXPECT_EQ(button->GetButtonStyle() & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    button->EnableWindow(FALSE);
    // The click made above left the same entry, which would spoil the check for its absence.
    parent.log.clear();
    button->SendMessage(BM_CLICK);
    EXPECT_FALSE(parent.Has(Cmd(IDOK, BN_CLICKED))); // a disabled button is not clicked
}

TEST_F(ControlsTest, OwnerDrawnStaticAsksItsParentToDraw)
{
    CWnd* area = parent.Add("STATIC", 300, SS_OWNERDRAW, CRect(0, 0, 40, 30));
    ASSERT_NE(area, nullptr);
    // grab paints the widget during the call, so the parent has been asked to draw when it returns
    // and no event loop is needed.
    QImage image = area->GetWidget()->grab().toImage();
    EXPECT_TRUE(parent.Has("draw 300 0"));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 0)); // item data 0: the parent filled black
}

TEST_F(ControlsTest, EditKeepsOutWhatItsStylesRefuseAndReportsChanges)
{
    // A limit of 0 means that LimitText is not called. The last two cases show that the multi-line
    // edit obeys the same styles, and that the limit and the upper case work together: "xyz"
    // becomes "XY".
    struct Case {
        DWORD style;
        int limit;
        const char* typed;
        const char* expected;
    } cases[] = {
        {ES_NUMBER, 0, "12a3-4", "1234"},
        {ES_UPPERCASE, 0, "abc", "ABC"},
        {ES_LOWERCASE, 0, "AbC", "abc"},
        {0, 3, "abcdef", "abc"},
        {ES_MULTILINE | ES_NUMBER, 0, "7x8", "78"},
        {ES_MULTILINE | ES_UPPERCASE, 2, "xyz", "XY"},
    };
    int id = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CEdit* edit = dynamic_cast<CEdit*>(parent.Add("EDIT", ++id, c.style | WS_BORDER, CRect(0, 0, 150, 40)));
        ASSERT_NE(edit, nullptr);
        if (c.limit)
            edit->LimitText(c.limit);
        parent.log.clear();
        QTest::keyClicks(edit->GetWidget(), QString::fromLatin1(c.typed));
        CString text;
        edit->GetWindowText(text);
        EXPECT_EQ(text, CString(c.expected));
        // A refused key reports nothing, so the count follows the resulting text and not the keys
        // typed: "12a3-4" is six keys but gives four reports.
        EXPECT_EQ(parent.Count(Cmd(id, EN_CHANGE)), int(std::strlen(c.expected)));
        EXPECT_EQ(parent.Count(Cmd(id, EN_UPDATE)), int(std::strlen(c.expected)));
        EXPECT_TRUE(edit->GetModify());
    }
}

TEST_F(ControlsTest, EditSelectionReplaceUndoAndLines)
{
    CEdit* edit = dynamic_cast<CEdit*>(parent.Add("EDIT", 410, ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 200, 80)));
    ASSERT_NE(edit, nullptr);
    parent.log.clear();
    edit->SetWindowText("Tlak\r\nPr\xF9tok");
    EXPECT_TRUE(parent.Has(Cmd(410, EN_CHANGE))); // SetWindowText reports as well
    EXPECT_FALSE(edit->GetModify());              // but is no modification
    EXPECT_EQ(edit->GetLineCount(), 2);
    // LineLength takes the index of a character, not of a line, so LineIndex first finds where the
    // second line starts.
    EXPECT_EQ(edit->LineLength(edit->LineIndex(1)), 6);
    char line[16] = {};
    // The limit of 15 leaves the last byte of the zeroed buffer alone, so the text is terminated
    // even if GetLine adds no zero itself.
    EXPECT_EQ(edit->GetLine(1, line, 15), 6);
    EXPECT_STREQ(line, "Pr\xF9tok");
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString("Tlak\r\nPr\xF9tok"));

    // The range 0 to 4 covers "Tlak", the end being the first character not selected. ReplaceSel
    // then exchanges just this word, and the line break stays.
    edit->SetSel(0, 4);
    int start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    // TRUE makes the replacement undoable, which the Undo below relies on.
    edit->ReplaceSel("Objem", TRUE);
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString("Objem\r\nPr\xF9tok"));
    EXPECT_TRUE(edit->GetModify());
    ASSERT_TRUE(edit->CanUndo());
    edit->Undo();
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString("Tlak\r\nPr\xF9tok"));

    CEdit* single = dynamic_cast<CEdit*>(parent.Add("EDIT", 411, ES_AUTOHSCROLL | ES_PASSWORD, CRect(0, 90, 200, 110)));
    ASSERT_NE(single, nullptr);
    single->SetWindowText("heslo");
    EXPECT_EQ(qobject_cast<QLineEdit*>(single->GetWidget())->echoMode(), QLineEdit::Password);
    // 0 and -1 select the whole text, so "heslo" is replaced by the single "x".
    single->SetSel(0, -1);
    single->ReplaceSel("x", FALSE);
    // The replacement was made with FALSE, so it leaves nothing to undo.
    EXPECT_FALSE(single->CanUndo());
    EXPECT_EQ(single->GetWindowTextLength(), 1);
}

TEST_F(ControlsTest, WrappingEditCountsItsLinesAsShown)
{
    // A paragraph that wraps counts as the lines it is shown in; without wrapping it is one line.
    const CString paragraph = "one two three four five six seven eight nine ten eleven twelve";
    // Without ES_AUTOHSCROLL a multi-line edit wraps at its width; the second edit has the style
    // and scrolls sideways instead.
    CEdit* wrapping = dynamic_cast<CEdit*>(
        parent.Add("EDIT", 412, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, CRect(0, 0, 160, 120)));
    CEdit* scrolling =
        dynamic_cast<CEdit*>(parent.Add("EDIT", 413, ES_MULTILINE | ES_AUTOHSCROLL, CRect(0, 130, 160, 250)));
    ASSERT_NE(wrapping, nullptr);
    ASSERT_NE(scrolling, nullptr);
    wrapping->SetWindowText(paragraph + "\r\nlast");
    scrolling->SetWindowText(paragraph + "\r\nlast");
    // One line for the paragraph and one for "last", however narrow the edit is.
    EXPECT_EQ(scrolling->GetLineCount(), 2);

    const int count = wrapping->GetLineCount();
    ASSERT_GT(count, 3) << "the paragraph wraps";
    CString joined;
    for (int i = 0; i < count; ++i) {
        char line[100] = {};
        const int length = wrapping->GetLine(i, line, 99);
        // Two ways to the length of a shown line must agree, and LineFromChar must lead back from
        // its first character to the same line.
        EXPECT_EQ(length, wrapping->LineLength(wrapping->LineIndex(i))) << i;
        EXPECT_EQ(wrapping->LineFromChar(wrapping->LineIndex(i)), i);
        EXPECT_GT(length, 0) << i;
        // The last line belongs to the second paragraph and is left out. The length comes from
        // GetLine, so a space kept at the end of a wrapped line is joined too; without those
        // spaces the words would run together.
        if (i < count - 1)
            joined += CString(line, length);
    }
    // The pieces are the paragraph, broken between words; the next paragraph starts a line.
    EXPECT_EQ(joined, paragraph);
    char last[8] = {};
    EXPECT_EQ(wrapping->GetLine(count - 1, last, 7), 4);
    EXPECT_STREQ(last, "last");
    // Lines count from 0, so count is one past the end and gives no text.
    EXPECT_EQ(wrapping->GetLine(count, last, 7), 0);
}

TEST_F(ControlsTest, SpinStepsWithWrapUpdatesItsBuddyAndHonoursACancel)
{
    // The edit has to be added just before the spin control, because UDS_AUTOBUDDY takes the
    // control in front of it as the buddy.
    CWnd* buddy = parent.Add("EDIT", 500, ES_NUMBER, CRect(10, 10, 110, 30));
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(
        parent.Add("msctls_updown32", 501, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_WRAP | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                   CRect(0, 0, 16, 20)));
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->GetBuddy(), buddy);
    CRect buddyRect, spinRect;
    buddy->GetWindowRect(&buddyRect);
    spin->GetWindowRect(&spinRect);
    EXPECT_EQ(spinRect.left, buddyRect.right); // placed at the buddy's right edge
    spin->SetRange32(1, 3);
    spin->SetPos32(2);
    CString text;
    buddy->GetWindowText(text);
    // UDS_SETBUDDYINT writes the position into the edit, also when the program sets it.
    EXPECT_EQ(text, CString("2"));

    parent.log.clear();
    auto* up = spin->GetWidget()->findChild<QToolButton*>("up");
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(spin->GetPos32(), 3);
    // The parent is asked before the step is made: it sees the old position 2 and the change of 1,
    // and the spin then goes to 3.
    EXPECT_EQ(parent.lastUpDown.iPos, 2);
    EXPECT_EQ(parent.lastUpDown.iDelta, 1);
    // The scroll message follows the step and carries the new position.
    EXPECT_TRUE(parent.Has("vscroll " + std::to_string(SB_THUMBPOSITION) + " 3"));
    // The key goes to the edit, but UDS_ARROWKEYS lets the spin handle it. 3 + 1 lies above the
    // range 1 to 3, so UDS_WRAP leads to 1.
    QTest::keyClick(buddy->GetWidget(), Qt::Key_Up); // past the top: round to the bottom
    EXPECT_EQ(spin->GetPos32(), 1);
    buddy->GetWindowText(text);
    EXPECT_EQ(text, CString("1"));
    // The other way round: 1 - 1 lies below the range, so the position becomes 3.
    QTest::keyClick(buddy->GetWidget(), Qt::Key_Down);
    EXPECT_EQ(spin->GetPos32(), 3);

    parent.deltaPosAnswer = 1; // the parent refuses
    parent.log.clear();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(spin->GetPos32(), 3);
    EXPECT_TRUE(parent.Has("notify 501 " + std::to_string(int(UDN_DELTAPOS))));
    // Without the refusal the step would have wrapped from 3 to 1 and reported that position.
    EXPECT_FALSE(parent.Has("vscroll " + std::to_string(SB_THUMBPOSITION) + " 1"));

    // The position reads back from what the user typed into the buddy.
    buddy->SetWindowText("2");
    BOOL error = TRUE;
    EXPECT_EQ(spin->GetPos32(&error), 2);
    EXPECT_FALSE(error);
    // Text that is no number sets the error flag.
    buddy->SetWindowText("abc");
    spin->GetPos32(&error);
    EXPECT_TRUE(error);
    // GetPos has no error argument and reports the same failure by a non-zero high word.
    EXPECT_NE(HIWORD(DWORD(spin->GetPos())), 0);
}

TEST_F(ControlsTest, ComboBoxReportsTheUsersChoiceOnly)
{
    auto* combo = dynamic_cast<CComboBox*>(parent.Add("COMBOBOX", 600, CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 120, 200)));
    ASSERT_NE(combo, nullptr);
    CRect field;
    combo->GetClientRect(&field);
    EXPECT_LT(field.Height(), 50) << "the height given is the dropped-down list's; the field is one line";
    // AddString returns the place the item got. With CBS_SORT "Dite" goes in at 0 and moves "Muz"
    // to 1, and "Zena" follows at 2.
    EXPECT_EQ(combo->AddString("Muz"), 0);
    EXPECT_EQ(combo->AddString("Dite"), 0); // sorted in front
    EXPECT_EQ(combo->AddString("Zena"), 2);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    combo->SetItemData(2, 42);
    // Both searches ignore case. FindStringExact wants the whole text, while FindString is content
    // with its beginning, so "m" finds "Muz". -1 starts the search at the first item.
    EXPECT_EQ(combo->FindStringExact(-1, "zena"), 2);
    EXPECT_EQ(combo->FindString(-1, "m"), 1);
    EXPECT_EQ(combo->FindString(-1, "x"), CB_ERR);
    parent.log.clear();
    // A selection made by the program sends no CBN_SELCHANGE; the Down key below moves from 1 to 2
    // and sends one.
    combo->SetCurSel(1);
    EXPECT_FALSE(parent.Has(Cmd(600, CBN_SELCHANGE)));
    QTest::keyClick(combo->GetWidget(), Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetItemData(combo->GetCurSel()), DWORD_PTR(42));
    EXPECT_EQ(parent.Count(Cmd(600, CBN_SELCHANGE)), 1);
    CString text;
    combo->GetLBText(2, text);
    EXPECT_EQ(text, CString("Zena"));
    combo->GetWindowText(text);
    EXPECT_EQ(text, CString("Zena"));
    combo->ShowDropDown(TRUE);
    combo->ShowDropDown(FALSE);
    EXPECT_TRUE(parent.Has(Cmd(600, CBN_DROPDOWN)));
    EXPECT_TRUE(parent.Has(Cmd(600, CBN_CLOSEUP)));
    // The result is the number of items left, 3 - 1 = 2, not the index deleted.
    EXPECT_EQ(combo->DeleteString(0), 2);
    EXPECT_EQ(combo->DeleteString(5), CB_ERR);

    auto* drop = dynamic_cast<CComboBox*>(parent.Add("COMBOBOX", 601, CBS_DROPDOWN, CRect(0, 30, 120, 200)));
    ASSERT_NE(drop, nullptr);
    drop->AddString("1.0");
    // The keys go to the line edit inside the combo box, as that is the widget the user types
    // into. Three characters give three reports.
    QTest::keyClicks(qobject_cast<QComboBox*>(drop->GetWidget())->lineEdit(), "2,5");
    EXPECT_EQ(parent.Count(Cmd(601, CBN_EDITCHANGE)), 3);
    drop->GetWindowText(text);
    EXPECT_EQ(text, CString("2,5"));
}

TEST_F(ControlsTest, OwnerDrawnListBoxAsksTheParentToMeasureAndDraw)
{
    // Must be set before Add, because the list asks for the height while it is being created.
    parent.measuredHeight = 21;
    auto* list = dynamic_cast<CListBox*>(
        parent.Add("LISTBOX", 700, LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL, CRect(0, 0, 150, 100)));
    ASSERT_NE(list, nullptr);
    // Asked before there are items: with LBS_OWNERDRAWFIXED one height serves the whole list.
    EXPECT_TRUE(parent.Has("measure 700 0"));
    EXPECT_EQ(list->GetItemHeight(0), 21);
    list->AddString("a");
    list->AddString("b");
    list->SetItemData(1, 0x00FF00); // the parent paints the item in its data colour
    QImage image = list->GetWidget()->grab().toImage();
    EXPECT_TRUE(parent.Has("draw 700 0"));
    EXPECT_TRUE(parent.Has("draw 700 1"));
    CRect item;
    ASSERT_EQ(list->GetItemRect(1, &item), LB_OKAY);
    EXPECT_EQ(item.Height(), 21);
    // The item's rectangle counts from the viewport, but the picture shows the whole widget with
    // its frame, so the point has to be mapped before its pixel is read.
    const QPoint inside = qobject_cast<QListWidget*>(list->GetWidget())->viewport()->mapTo(list->GetWidget(),
                                                                                             QPoint(item.left + 5, item.top + 5));
    EXPECT_EQ(image.pixelColor(inside), QColor(0, 255, 0));
    BOOL outside = TRUE;
    // Five pixels inside the rectangle of item 1 must lead back to item 1. outside starts as TRUE
    // to show that the call clears it.
    EXPECT_EQ(list->ItemFromPoint(CPoint(item.left + 5, item.top + 5), outside), 1u);
    EXPECT_FALSE(outside);
}

TEST_F(ControlsTest, ListBoxKeyboardMovesTheSelectionAndReportsIt)
{
    auto* list = dynamic_cast<CListBox*>(parent.Add("LISTBOX", 710, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, CRect(0, 0, 150, 60)));
    ASSERT_NE(list, nullptr);
    // The ten names are the letters a to j in mixed order, so after sorting "a" is at 0, "d" at 3
    // and "j" at 9.
    for (const char* name : {"e", "c", "a", "d", "b", "g", "f", "h", "j", "i"})
        list->AddString(name);
    CString text;
    list->GetText(0, text);
    EXPECT_EQ(text, CString("a"));
    list->GetText(9, text);
    EXPECT_EQ(text, CString("j"));
    parent.log.clear();
    // Sets the start for the keys without a report, so the four reports counted below come from
    // the four keys.
    EXPECT_EQ(list->SetCurSel(0), 0);
    EXPECT_FALSE(parent.Has(Cmd(710, LBN_SELCHANGE)));
    list->GetWidget()->setFocus();
    QTest::keyClick(list->GetWidget(), Qt::Key_Down);
    EXPECT_EQ(list->GetCurSel(), 1);
    QTest::keyClick(list->GetWidget(), Qt::Key_End);
    EXPECT_EQ(list->GetCurSel(), 9);
    EXPECT_GT(list->GetTopIndex(), 0); // scrolled to show the last item
    QTest::keyClick(list->GetWidget(), Qt::Key_Home);
    QTest::keyClick(list->GetWidget(), Qt::Key_PageDown);
    // From item 0 a page must go further than the single step of the Down key. The exact target
    // depends on how many rows fit.
    EXPECT_GT(list->GetCurSel(), 1);
    EXPECT_EQ(parent.Count(Cmd(710, LBN_SELCHANGE)), 4);
    EXPECT_EQ(list->FindStringExact(-1, "D"), 3);
    // Selects the item it finds and returns its index; "f" is the sixth letter, so 5.
    EXPECT_EQ(list->SelectString(-1, "f"), 5);
    EXPECT_EQ(list->DeleteString(20), LB_ERR);
    // -1 clears the selection. LB_ERR is the normal result here and not a failure, as the next
    // check shows.
    EXPECT_EQ(list->SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);

    auto* multi = dynamic_cast<CListBox*>(parent.Add("LISTBOX", 711, LBS_MULTIPLESEL, CRect(0, 70, 150, 130)));
    ASSERT_NE(multi, nullptr);
    for (const char* name : {"x", "y", "z"})
        multi->AddString(name);
    multi->SetSel(0);
    multi->SetSel(2);
    int items[3] = {};
    EXPECT_EQ(multi->GetSelCount(), 2);
    // Returns how many indexes were written, here items 0 and 2 in ascending order.
    ASSERT_EQ(multi->GetSelItems(3, items), 2);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 2);
    EXPECT_EQ(multi->SetCurSel(1), LB_ERR); // single selection only
}

namespace {

// A drag list that records its virtuals and keeps the default behaviour.
class CRecordingDragList : public CDragListBox {
public:
    std::vector<std::string> calls;
    BOOL BeginDrag(CPoint point) override
    {
        // Written before the default behaviour runs, because a drop moves items and the index
        // under the point would then mean another one.
        calls.push_back("begin " + std::to_string(ItemFromPt(point)));
        return CDragListBox::BeginDrag(point);
    }
    UINT Dragging(CPoint point) override
    {
        calls.push_back("drag " + std::to_string(ItemFromPt(point)));
        return CDragListBox::Dragging(point);
    }
    void Dropped(int source, CPoint point) override
    {
        calls.push_back("drop " + std::to_string(source) + " " + std::to_string(ItemFromPt(point)));
        CDragListBox::Dropped(source, point);
    }
    void CancelDrag(CPoint point) override
    {
        calls.push_back("cancel");
        CDragListBox::CancelDrag(point);
    }
};

// One that leaves the drag messages to its parent.
class CParentDragList : public CDragListBox {
public:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // FALSE leaves the drag message unhandled, so it goes on to the parent's OnDragList. The
        // other messages keep the default treatment.
        return message == DragListMessage() ? FALSE : CDragListBox::OnChildNotify(message, wParam, lParam, result);
    }
};

} // namespace

TEST_F(ControlsTest, DragListMovesTheDroppedItemAndItsData)
{
    CRecordingDragList list;
    // The parent gets the notifications first-hand here: the object is the test's own and is
    // attached to the parent by Create instead of Add.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 150, 120), &parent, 800));
    for (const char* name : {"one", "two", "three", "four"})
        list.AddString(name);
    list.SetItemData(0, 11);
    // Qt delivers the mouse of a list to its viewport, and the item rectangles count from there
    // too.
    QWidget* area = qobject_cast<QListWidget*>(list.GetWidget())->viewport();
    CRect first, third;
    list.GetItemRect(0, &first);
    list.GetItemRect(2, &third);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(first.left + 5, first.top + 3));
    QTest::mouseMove(area, QPoint(third.left + 5, third.top + 3));
    // During the drag the mark stands at the item under the cursor; the drop takes it away again.
    EXPECT_EQ(list.InsertMark(), 2);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(third.left + 5, third.top + 3));
    EXPECT_EQ(list.calls, (std::vector<std::string>{"begin 0", "drag 2", "drop 0 2"}));
    EXPECT_EQ(list.InsertMark(), -1);
    CString text;
    // Item 0 dropped on item 2 goes in front of it. With "one" taken out, "three" moves up to 1,
    // so "one" is put there: two, one, three, four. Its data and the selection go with it.
    list.GetText(1, text);
    EXPECT_EQ(text, CString("one")); // now in front of "three"
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(11));
    EXPECT_EQ(list.GetCurSel(), 1);

    // Escape cancels.
    list.calls.clear();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(first.left + 5, first.top + 3));
    // Escape arrives while the button is still down. The release that follows must not count as a
    // drop, so the calls end with "cancel".
    QTest::keyClick(list.GetWidget(), Qt::Key_Escape);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(third.left + 5, third.top + 3));
    EXPECT_EQ(list.calls, (std::vector<std::string>{"begin 0", "cancel"}));
    // The list is a local object, so its window is destroyed while the object still exists.
    list.DestroyWindow();
}

TEST_F(ControlsTest, DragListMessagesReachTheParentWhenTheListLeavesThem)
{
    CParentDragList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 120), &parent, 801));
    list.AddString("a");
    list.AddString("b");
    QWidget* area = qobject_cast<QListWidget*>(list.GetWidget())->viewport();
    CRect second;
    list.GetItemRect(1, &second);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(second.left + 4, second.top + 3));
    // Moving by two pixels within the same item is enough for a DL_DRAGGING. The drag goes on to
    // the drop because the parent's beginDragAnswer is TRUE by default.
    QTest::mouseMove(area, QPoint(second.left + 6, second.top + 3));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(second.left + 6, second.top + 3));
    ASSERT_EQ(parent.dragInfo.size(), 3u);
    EXPECT_EQ(parent.dragInfo[0].uNotification, DL_BEGINDRAG);
    EXPECT_EQ(parent.dragInfo[1].uNotification, DL_DRAGGING);
    EXPECT_EQ(parent.dragInfo[2].uNotification, DL_DROPPED);
    EXPECT_EQ(parent.dragInfo[0].hWnd, list.GetSafeHwnd());
    // The parent gets the cursor in screen coordinates, so the point of the press is mapped from
    // the viewport for the comparison.
    const QPoint screen = area->mapToGlobal(QPoint(second.left + 4, second.top + 3));
    EXPECT_EQ(parent.dragInfo[0].ptCursor.x, screen.x());
    EXPECT_EQ(parent.dragInfo[0].ptCursor.y, screen.y());
    list.DestroyWindow();
}

TEST_F(ControlsTest, ListControlColumnsItemsAndSelectionNotifications)
{
    auto* list = dynamic_cast<CListCtrl*>(parent.Add("SysListView32", 900, LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 300, 150)));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->InsertColumn(0, "Jm\xE9no", LVCFMT_LEFT, 120), 0);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "d"
    // would become part of it.
    EXPECT_EQ(list->InsertColumn(1, "K\xF3" "d", LVCFMT_RIGHT, 60), 1);
    // Inserting at 1 pushes the former column 1 to 2, which is why its width of 60 is found there.
    // Deleting column 1 below removes "Datum" again.
    EXPECT_EQ(list->InsertColumn(1, "Datum", LVCFMT_LEFT, 80), 1);
    EXPECT_EQ(list->GetColumnWidth(2), 60);
    ASSERT_NE(list->GetHeaderCtrl(), nullptr);
    EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_TRUE(list->DeleteColumn(1));
    EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 2);
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_TRUE(list->Table()->showGrid());

    EXPECT_EQ(list->InsertItem(0, "Nov\xE1k"), 0);
    EXPECT_EQ(list->InsertItem(1, "Dvo\xF8\xE1k"), 1);
    // "Adam" goes in at 0 and moves the other two down, so the row inserted at 1 is now row 2.
    EXPECT_EQ(list->InsertItem(0, "Adam"), 0);
    EXPECT_TRUE(list->SetItemText(2, 1, "42"));
    list->SetItemData(2, 7);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 0), CString("Dvo\xF8\xE1k"));
    EXPECT_EQ(list->GetItemText(2, 1), CString("42"));
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), -1);

    parent.log.clear();
    QTableWidget* table = list->Table();
    // A cell of the second column is clicked on purpose: with LVS_EX_FULLROWSELECT the whole row
    // must become selected.
    const QRect cell = table->visualItemRect(table->item(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list->GetSelectionMark(), 2);
    EXPECT_EQ(list->GetItemState(2, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_TRUE(parent.Has("notify 900 " + std::to_string(int(NM_CLICK))));
    EXPECT_TRUE(parent.Has("notify 900 " + std::to_string(int(LVN_ITEMCHANGED))));
    // The notification carries the data set for the item, so a parent can tell the row without
    // asking the list.
    EXPECT_EQ(parent.lastListView.lParam, 7);
    EXPECT_TRUE(parent.lastListView.uNewState & LVIS_SELECTED);

    // With LVS_SINGLESEL selecting row 0 takes the selection away from row 2, so the count stays
    // 1.
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); // single selection: moves it
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0);

    parent.log.clear();
    const QHeaderView* header = table->horizontalHeader();
    // Twenty pixels into the section keeps clear of its divider, where a press would start
    // resizing instead of a column click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 20, 5));
    EXPECT_TRUE(parent.Has("notify 900 " + std::to_string(int(LVN_COLUMNCLICK))));
    // lastListView is overwritten by each item change or column click, so this is the header click
    // and no longer the selection.
    EXPECT_EQ(parent.lastListView.iSubItem, 1);

    EXPECT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_TRUE(list->DeleteAllItems());
    EXPECT_EQ(list->GetItemCount(), 0);
}

namespace {

// Column widths the user cannot change.
class CFixedColumnsList : public CListCtrl {
protected:
    // The list is the header's parent and so gets its notifications. A result of 1 with TRUE
    // forbids the change. The double click on a divider is refused as well, because it would fit
    // the column to its contents.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == HDN_BEGINTRACK || header->code == HDN_DIVIDERDBLCLICK) {
            *result = 1;
            return TRUE;
        }
        return CListCtrl::OnNotify(wParam, lParam, result);
    }
};

} // namespace

TEST_F(ControlsTest, AListControlCanRefuseColumnResizing)
{
    CFixedColumnsList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 150), &parent, 901));
    list.InsertColumn(0, "A", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "B", LVCFMT_LEFT, 100);
    QHeaderView* header = list.Table()->horizontalHeader();
    // The divider between the columns lies where the first section ends, its start plus its width.
    // Pressing there and moving 40 pixels would make the column wider if the list allowed it.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, 5));
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    list.DestroyWindow();
}

TEST_F(ControlsTest, ProgressTakesA32BitRangeAndStepsRound)
{
    auto* bar = dynamic_cast<CProgressCtrl*>(parent.Add("msctls_progress32", 1000, PBS_SMOOTH, CRect(0, 0, 200, 16)));
    ASSERT_NE(bar, nullptr);
    // Both ends lie outside 16 bits, so a range cut to that size on its way would show in the
    // values read back.
    bar->SetRange32(-100000, 200000);
    int low = 0, high = 0;
    bar->GetRange(low, high);
    EXPECT_EQ(low, -100000);
    EXPECT_EQ(high, 200000);
    EXPECT_EQ(bar->SetPos(150000), 0); // the previous position, kept by the new range
    EXPECT_EQ(bar->GetPos(), 150000);
    bar->SetPos(999999);
    EXPECT_EQ(bar->GetPos(), 200000); // clamped
    bar->SetRange(0, 100);
    bar->SetPos(95);
    bar->SetStep(10);
    // Returns the position before the step. 95 + 10 = 105 is past 100, so the bar goes on from the
    // start at 105 - 100 = 5.
    EXPECT_EQ(bar->StepIt(), 95);
    EXPECT_EQ(bar->GetPos(), 5); // past the end it starts over
    // Returns the old position as well, 5, and moves on to 25.
    EXPECT_EQ(bar->OffsetPos(20), 5);
    EXPECT_EQ(bar->GetPos(), 25);
}

TEST_F(ControlsTest, DateTimeRoundTripsAndReportsUserChanges)
{
    auto* picker = dynamic_cast<CDateTimeCtrl*>(parent.Add("SysDateTimePick32", 1100, DTS_SHORTDATEFORMAT, CRect(0, 0, 150, 22)));
    auto* clock = dynamic_cast<CDateTimeCtrl*>(parent.Add("SysDateTimePick32", 1101, DTS_TIMEFORMAT, CRect(0, 30, 150, 52)));
    ASSERT_TRUE(picker && clock);
    parent.log.clear();
    const COleDateTime birth(1961, 2, 28, 13, 45, 10);
    ASSERT_TRUE(picker->SetTime(birth));
    COleDateTime back;
    ASSERT_TRUE(picker->GetTime(back));
    // The control shows a date only, yet the time of 13:45:10 has to come back with it.
    EXPECT_EQ(back, birth);
    SYSTEMTIME st{};
    EXPECT_EQ(picker->GetTime(&st), GDT_VALID);
    EXPECT_EQ(st.wYear, 1961);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 28);
    EXPECT_EQ(st.wDayOfWeek, 2); // a Tuesday
    // Setting the time by the program sends no notification; the key press further down does.
    EXPECT_FALSE(parent.Has("notify 1100 " + std::to_string(int(DTN_DATETIMECHANGE))));

    picker->SetFormat("dd.MM.yyyy");
    auto* edit = qobject_cast<QDateTimeEdit*>(picker->GetWidget());
    EXPECT_EQ(edit->text(), QString("28.02.1961"));
    edit->setFocus();
    // The arrow key changes the selected section, so choosing the day makes 28 into 27.
    edit->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_TRUE(parent.Has("notify 1100 " + std::to_string(int(DTN_DATETIMECHANGE))));
    EXPECT_EQ(parent.lastDateTime.wDay, 27);

    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 12;
    time.wDay = 17;
    time.wHour = 8;
    time.wMinute = 5;
    time.wSecond = 30;
    // The time control gets a full date too, but just the hours, minutes and seconds are checked
    // on the way back.
    ASSERT_TRUE(clock->SetTime(&time));
    SYSTEMTIME read{};
    clock->GetTime(&read);
    EXPECT_EQ(read.wHour, 8);
    EXPECT_EQ(read.wMinute, 5);
    EXPECT_EQ(read.wSecond, 30);
    // COleDateTime marks the 30th of February as invalid, and SetTime refuses such a value.
    EXPECT_FALSE(clock->SetTime(COleDateTime(2026, 2, 30, 0, 0, 0))); // no such day
}

TEST_F(ControlsTest, SliderAndScrollBarReportTheirCodes)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(parent.Add("msctls_trackbar32", 1200, TBS_AUTOTICKS, CRect(0, 0, 200, 30)));
    ASSERT_NE(slider, nullptr);
    slider->SetRange(0, 10);
    slider->SetPos(5);
    slider->SetPageSize(3);
    parent.log.clear();
    QTest::keyClick(slider->GetWidget(), Qt::Key_Right);
    EXPECT_EQ(slider->GetPos(), 6);
    // Page Up raises the value by the page size, 6 + 3 = 9. The codes checked below follow the
    // direction of the value, so this step is reported as TB_PAGEDOWN and the Right key as
    // TB_LINEDOWN.
    QTest::keyClick(slider->GetWidget(), Qt::Key_PageUp);
    EXPECT_EQ(slider->GetPos(), 9);
    QTest::keyClick(slider->GetWidget(), Qt::Key_End);
    EXPECT_EQ(slider->GetPos(), 10);
    EXPECT_TRUE(parent.Has("hscroll " + std::to_string(TB_LINEDOWN) + " 0"));
    EXPECT_TRUE(parent.Has("hscroll " + std::to_string(TB_PAGEDOWN) + " 0"));
    EXPECT_TRUE(parent.Has("hscroll " + std::to_string(TB_BOTTOM) + " 0"));
    // Each of the three keys closes its movement with one TB_ENDTRACK.
    EXPECT_EQ(parent.Count("hscroll " + std::to_string(TB_ENDTRACK) + " 0"), 3);

    auto* bar = dynamic_cast<CScrollBar*>(parent.Add("SCROLLBAR", 1201, SBS_VERT, CRect(300, 0, 316, 200)));
    ASSERT_NE(bar, nullptr);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 10;
    // The highest position that still shows a full page is 99 - 10 + 1 = 90.
    info.nPos = 95; // beyond the last page: clamped to 90
    bar->SetScrollInfo(&info);
    EXPECT_EQ(bar->GetScrollPos(), 90);
    bar->SetScrollPos(20);
    parent.log.clear();
    // Acts like a click on the arrow at the end of the bar. The bar sends the line code and then
    // SB_ENDSCROLL.
    qobject_cast<QScrollBar*>(bar->GetWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(parent.Has("vscroll " + std::to_string(SB_LINEDOWN) + " 0"));
    EXPECT_TRUE(parent.Has("vscroll " + std::to_string(SB_ENDSCROLL) + " 0"));
    // CControlParent logs the scroll message without setting a new position, so both the wrapper
    // and the Qt widget must still be at 20.
    EXPECT_EQ(bar->GetScrollPos(), 20); // the parent moves it, not the bar
    EXPECT_EQ(qobject_cast<QScrollBar*>(bar->GetWidget())->value(), 20);
    SCROLLINFO read;
    // SIF_ALL asks for range, page and position together; they must be those set above, with the
    // position changed to 20.
    bar->GetScrollInfo(&read, SIF_ALL);
    EXPECT_EQ(read.nMax, 99);
    EXPECT_EQ(read.nPage, 10u);
    EXPECT_EQ(read.nPos, 20);
}
