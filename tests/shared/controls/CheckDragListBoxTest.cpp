/*
 * Drives a list box of checkable, draggable items with real mouse and key events and compares its
 * content, selection and notifications. The fixture creates the list inside a parent that counts
 * notifications by control id and code. SetData fills the list from name and flag pairs and adds
 * an empty sentinel item at the end; GetData, through Data, returns the pairs without it. Item,
 * Box and Text turn an item index into the coordinates that the mouse events use.
 */
#include "TestParent.h"

#include "controls/CheckDragListBox.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "ui/WinMessages.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kListId = 700;
constexpr int kChecked = CCheckDragListBox::NotifyCheckChanged;
constexpr int kMoved = CCheckDragListBox::NotifyDropped;

class CheckDragListBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        parent.CreateVisible();
        // LBS_NOTIFY is the style under which a list box reports LBN_SELCHANGE to its parent,
        // which the key test counts.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, CRect(10, 10, 210, 250), &parent, kListId));
        UiPump::Pump();
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }

    // A QListWidget receives mouse events on its viewport, not on its frame, so clicks, drags and
    // the screen grab all go through this widget.
    QWidget* Area() { return qobject_cast<QListWidget*>(list.GetWidget())->viewport(); }
    CRect Item(int i)
    {
        CRect r;
        list.GetItemRect(i, &r);
        return r;
    }
    // A point inside item i's check box, and one on its text.
    QPoint Box(int i) { return QPoint(Item(i).left + Item(i).Height() / 2, Item(i).top + Item(i).Height() / 2); }
    // The box is taken as a square as wide as the item is high, so 60 pixels from the left lies on
    // the text only while items are lower than that.
    QPoint Text(int i) { return QPoint(Item(i).left + 60, Item(i).top + Item(i).Height() / 2); }
    CString Data()
    {
        CString text;
        list.GetData(text);
        return text;
    }
    // The press has to start on the text, because a press on the box toggles the check and begins
    // no drag.
    void Drag(int from, QPoint to)
    {
        QTest::mousePress(Area(), Qt::LeftButton, {}, Text(from));
        QTest::mouseMove(Area(), to);
        QTest::mouseRelease(Area(), Qt::LeftButton, {}, to);
    }

    TestParent parent;
    CCheckDragListBox list;
};

TEST_F(CheckDragListBoxTest, SetDataTakesWellFormedPairsOnly)
{
    struct Case {
        const char* text;
        bool ok;
        int count; // with the sentinel
    };
    // The count is the number of pairs plus one for the sentinel, so three pairs give 4. Refused
    // text leaves 0, which means that not even the sentinel remains.
    const Case cases[] = {
        {"A\n1\nB\n0\nC\n1", true, 4},
        {"A\n0", true, 2},
        {"A\n1\nB\n2", false, 0},  // a flag other than 1 or 0
        {"A\n1\nB", false, 0},     // a name without its flag
        {"", false, 0},            // nothing at all
        {"\n1", false, 0},         // an empty first name
        {"A\n1\nB\n0\n", false, 0}, // a trailing separator leaves a name without flag
    };
    for (const Case& c : cases) {
        // Loading an item first shows that refused text also clears what was there before, instead
        // of leaving the old content in place.
        list.SetData("Old\n1");
        EXPECT_EQ(list.SetData(c.text), c.ok) << c.text;
        EXPECT_EQ(list.GetCount(), c.count) << c.text;
        if (c.ok) {
            EXPECT_EQ(Data(), CString(c.text));
            CString last;
            list.GetText(list.GetCount() - 1, last);
            EXPECT_TRUE(last.IsEmpty()); // the sentinel
        }
    }
}

TEST_F(CheckDragListBoxTest, AClickOnTheBoxTogglesAndAClickOnTheTextSelects)
{
    ASSERT_TRUE(list.SetData("A\n1\nB\n0\nC\n1"));
    QTest::mouseClick(Area(), Qt::LeftButton, {}, Box(1));
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(1));
    EXPECT_EQ(list.GetCurSel(), -1); // the box does not select
    EXPECT_EQ(list.GetLastChangeItem(), 1);
    // The parent's counts add up over the whole test, so the later checks expect the running total
    // and not the number since the last action.
    EXPECT_EQ(parent.Count(kListId, kChecked), 1);

    QTest::mouseClick(Area(), Qt::LeftButton, {}, Text(2));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(1)); // unchanged
    EXPECT_EQ(parent.Count(kListId, kChecked), 1);

    // A double click on a box toggles as well.
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(Box(0).x(), Box(0).y()));
    EXPECT_EQ(parent.Count(kListId, kChecked), 2);
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(0));

    // The sentinel takes the focus only.
    QTest::mouseClick(Area(), Qt::LeftButton, {}, Box(3));
    QTest::mouseClick(Area(), Qt::LeftButton, {}, Text(3));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.GetItemData(3), DWORD_PTR(0));
    EXPECT_EQ(parent.Count(kListId, kChecked), 2);
    EXPECT_EQ(Data(), CString("A\n0\nB\n1\nC\n1"));
}

TEST_F(CheckDragListBoxTest, TheSpaceBarTogglesTheSelectedItemAndTheItemDataMessagesReadAndSetChecks)
{
    ASSERT_TRUE(list.SetData("A\n1\nB\n0"));
    list.SetFocus();
    list.SetCurSel(1);
    QTest::keyClick(list.GetWidget(), Qt::Key_Space);
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(1));
    EXPECT_EQ(parent.Count(kListId, kChecked), 1);
    EXPECT_EQ(list.GetCurSel(), 1);

    // Message 409 returns the check of the item whose index is in wParam, and 410 sets it from
    // lParam. After 410 with 0, 0 the first item reads as unchecked.
    EXPECT_EQ(list.SendMessage(409, 1), 1);
    EXPECT_EQ(list.SendMessage(409, 0), 1);
    list.SendMessage(410, 0, 0);
    EXPECT_EQ(list.SendMessage(409, 0), 0);
    EXPECT_EQ(Data(), CString("A\n0\nB\n1"));
}

TEST_F(CheckDragListBoxTest, KeysStopAtTheLastElementAndShowTheSentinel)
{
    CString text;
    // The separator goes before the later items and not after each one, since SetData refuses a
    // trailing separator. Item 39 becomes "Item Nb": 39 % 26 is 13, giving N, and 39 / 26 is 1,
    // giving b.
    for (int i = 0; i < 40; ++i)
        text += (i ? "\n" : "") + CString("Item ") + char('A' + i % 26) + char('a' + i / 26) + "\n0";
    ASSERT_TRUE(list.SetData(text));
    list.SetFocus();
    list.SetCurSel(0);
    QTest::keyClick(list.GetWidget(), Qt::Key_End);
    EXPECT_EQ(list.GetCurSel(), 39);
    // The list scrolled so far that the sentinel shows below the last element.
    CRect client;
    list.GetClientRect(&client);
    EXPECT_LE(Item(40).bottom, client.bottom);
    EXPECT_GE(Item(40).top, 0);

    QTest::keyClick(list.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 39);
    QTest::keyClick(list.GetWidget(), Qt::Key_Right);
    EXPECT_EQ(list.GetCurSel(), 39);

    // A page down from 37 would reach past the last element, so it must stop at 39 and not select
    // the sentinel at 40.
    list.SetCurSel(37);
    QTest::keyClick(list.GetWidget(), Qt::Key_PageDown);
    EXPECT_EQ(list.GetCurSel(), 39);
    list.SetCurSel(0);
    QTest::keyClick(list.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_GE(parent.Count(kListId, LBN_SELCHANGE), 1);
}

TEST_F(CheckDragListBoxTest, DraggingMovesElementsAndTellsTheParent)
{
    ASSERT_TRUE(list.SetData("A\n1\nB\n0\nC\n1\nD\n0"));
    // A dropped item goes in front of the item it is dropped on. A dropped on C at index 2 lands
    // between B and C, so it ends at index 1, while the dropping index still reports 2, counted
    // before the move.
    Drag(0, Text(2));
    EXPECT_EQ(Data(), CString("B\n0\nA\n1\nC\n1\nD\n0"));
    EXPECT_EQ(list.GetLastDraggingIndex(), 0);
    EXPECT_EQ(list.GetLastDroppingIndex(), 2);
    EXPECT_EQ(parent.Count(kListId, kMoved), 1);

    // Onto the sentinel: to the end.
    Drag(1, Text(4));
    EXPECT_EQ(Data(), CString("B\n0\nC\n1\nD\n0\nA\n1"));
    EXPECT_EQ(parent.Count(kListId, kMoved), 2);

    // Onto itself or the item just below: nothing moves and nothing is told.
    Drag(1, Text(2));
    Drag(1, Text(1));
    EXPECT_EQ(Data(), CString("B\n0\nC\n1\nD\n0\nA\n1"));
    EXPECT_EQ(parent.Count(kListId, kMoved), 2);

    // Not from the sentinel, not from a check box, not when the owner forbids it.
    Drag(4, Text(0));
    QTest::mousePress(Area(), Qt::LeftButton, {}, Box(0));
    QTest::mouseMove(Area(), Text(3));
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, Text(3));
    list.SetCanDrag(0);
    Drag(0, Text(3));
    EXPECT_EQ(Data(), CString("B\n1\nC\n1\nD\n0\nA\n1")); // only the box click changed B
    EXPECT_EQ(parent.Count(kListId, kMoved), 2);
}

TEST_F(CheckDragListBoxTest, SortOrdersByBytesAndKeepsChecksAndSelection)
{
    ASSERT_TRUE(list.SetData("b\n1\nB\n0\na\n0\nA\n1"));
    // Byte order puts capitals before small letters, so b, B, a, A becomes A, B, a, b. The
    // selected "a" is at index 2 both before and after the sort.
    list.SetCurSel(2); // "a"
    list.Sort();
    EXPECT_EQ(Data(), CString("A\n1\nB\n0\na\n0\nb\n1"));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.GetCount(), 5);

    list.CheckAll(1);
    // The sentinel must not count here: its data reads 0 in the click test, and counting it would
    // make this check fail even with all elements checked.
    EXPECT_FALSE(list.IsAnyUnchecked());
    EXPECT_TRUE(list.IsAnyChecked());
    list.CheckAll(0);
    EXPECT_TRUE(list.IsAnyUnchecked());
    EXPECT_FALSE(list.IsAnyChecked());
}

TEST_F(CheckDragListBoxTest, ItemsDrawAFramedBoxTheSelectionAndNoBoxForTheSentinel)
{
    ASSERT_TRUE(list.SetData("A\n1\nB\n0"));
    list.SetCurSel(1);
    // Pending events run first so that the new items and selection are in place before the image
    // is taken.
    UiPump::Pump();
    const QImage image = Area()->grab().toImage();
    // The mask drops the alpha byte, so colours compare as plain 0xRRGGBB.
    auto pixel = [&](int x, int y) { return image.pixelColor(x, y).rgb() & 0xFFFFFF; };
    for (int i = 0; i < 2; ++i) {
        const CRect r = Item(i);
        EXPECT_EQ(pixel(r.left + 2, r.top + 2), 0x808080u) << i; // the frame's corner
    }
    const CRect selected = Item(1);
    EXPECT_EQ(pixel(selected.right - 3, selected.top + 1), 0x0078D7u); // highlight
    EXPECT_EQ(pixel(Item(0).right - 3, Item(0).top + 1), 0xFFFFFFu);
    const CRect sentinel = Item(2);
    EXPECT_EQ(pixel(sentinel.left + 2, sentinel.top + 2), 0xFFFFFFu);
    // The check mark of A crosses the middle of its box; B's box is empty there.
    auto darkInBox = [&](int i) {
        const CRect r = Item(i);
        int dark = 0;
        // The margins keep the scan inside the frame, whose corner is 2 pixels in. Only pure black
        // counts, so the grey frame, the white background and the blue highlight of the selected B
        // add nothing.
        for (int y = r.top + 3; y < r.bottom - 4; ++y)
            for (int x = r.left + 3; x < r.left + r.Height() - 4; ++x)
                dark += pixel(x, y) == 0;
        return dark;
    };
    EXPECT_GT(darkInBox(0), 0);
    EXPECT_EQ(darkInBox(1), 0);
}

} // namespace
