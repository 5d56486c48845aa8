#include "TestParent.h"

#include "controls/FixedHeaderListCtrl.h"
#include "controls/MySpinButtonCtrl.h"
#include "support/QtApp.h"
#include "ui/Edit.h"
#include "ui/HeaderCtrl.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SpinAndHeaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        parent.CreateVisible();
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 90, 32), &parent, 600));
    }
    void TearDown() override { parent.DestroyWindow(); }

    CString Buddy()
    {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    // A spin over 'edit' with the given extra styles.
    void MakeSpin(CMySpinButtonCtrl& spin, DWORD style)
    {
        ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | style, CRect(90, 10, 106, 32), &parent, 601));
        spin.SetBuddy(&edit);
    }

    TestParent parent;
    CEdit edit;
};

TEST_F(SpinAndHeaderTest, EmptyBuddyStartsAtABoundWithoutStepping)
{
    CMySpinButtonCtrl spin;
    MakeSpin(spin, 0);
    spin.Init(1, 200, 1, -1.0);
    EXPECT_EQ(Buddy(), CString(""));
    int lower = 0, upper = 0;
    spin.GetRange32(lower, upper);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 2000);

    spin.Step(1); // from empty: the lower bound, which is not 0, so no step
    EXPECT_EQ(Buddy(), CString("1.0"));
    spin.Step(1);
    EXPECT_EQ(Buddy(), CString("1.1"));
    spin.Step(-1);
    spin.Step(-1);
    EXPECT_EQ(Buddy(), CString("1.0")); // clamped at the lower bound

    edit.SetWindowText("abc"); // not a number: as empty
    spin.Step(-1);
    EXPECT_EQ(Buddy(), CString("200.0"));

    edit.SetWindowText("12.34"); // typed: rounded to the step
    spin.Step(1);
    EXPECT_EQ(Buddy(), CString("12.4"));
    spin.DestroyWindow();
}

TEST_F(SpinAndHeaderTest, StepsWrapWithTheWrapStyleAndZeroBoundsStepFromEmpty)
{
    CMySpinButtonCtrl spin;
    MakeSpin(spin, UDS_WRAP);
    spin.Init(0, 1, 2, 0.99);
    EXPECT_EQ(Buddy(), CString("0.99"));
    spin.Step(1);
    EXPECT_EQ(Buddy(), CString("1.00"));
    spin.Step(1);
    EXPECT_EQ(Buddy(), CString("0.00"));
    spin.Step(-1);
    EXPECT_EQ(Buddy(), CString("1.00"));

    edit.SetWindowText("");
    spin.Step(1); // the lower bound is 0: the step is taken
    EXPECT_EQ(Buddy(), CString("0.01"));
    spin.DestroyWindow();
}

TEST_F(SpinAndHeaderTest, SetPosShowsValuesInRangeAndTheBuddyFocusLossTakesTypedNumbers)
{
    CMySpinButtonCtrl spin;
    MakeSpin(spin, 0);
    spin.Init(-5, 5, 1, 2.0);
    EXPECT_EQ(Buddy(), CString("2.0"));
    spin.SetPos(7.0, false); // out of range: the text stays
    EXPECT_EQ(Buddy(), CString("2.0"));
    spin.SetPos(7.0, true); // ... unless always: then emptied
    EXPECT_EQ(Buddy(), CString(""));
    spin.SetPos(-1.0, false);
    EXPECT_EQ(Buddy(), CString(""));
    spin.SetPos(-4.26, false);
    EXPECT_EQ(Buddy(), CString("-4.3")); // to the nearest step
    EXPECT_EQ(spin.GetPos32(), -43);

    edit.SetWindowText(" 3.14");
    spin.OnBuddyKillFocus();
    EXPECT_EQ(Buddy(), CString("3.1"));
    edit.SetWindowText("x");
    spin.OnBuddyKillFocus();
    EXPECT_EQ(Buddy(), CString("x"));
    spin.DestroyWindow();
}

// A list control with two columns of 100 pixels whose first divider the user drags 40 pixels to
// the right, then double-clicks.
void DragFirstDivider(CListCtrl& list, CWnd& parent, const CRect& rect, int id)
{
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, rect, &parent, id));
    list.InsertColumn(0, "Last name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "First name", LVCFMT_LEFT, 100);
    QHeaderView* header = list.Table()->horizontalHeader();
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, 5));
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
}

TEST_F(SpinAndHeaderTest, TheFixedHeaderListKeepsItsColumnWidths)
{
    CFixedHeaderListCtrl list;
    DragFirstDivider(list, parent, CRect(0, 40, 300, 190), 602);
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    EXPECT_EQ(list.GetColumnWidth(1), 100);

    // A plain list control lets the same drag through.
    CListCtrl plain;
    DragFirstDivider(plain, parent, CRect(0, 190, 300, 290), 603);
    EXPECT_NE(plain.GetColumnWidth(0), 100);
    list.DestroyWindow();
    plain.DestroyWindow();
}

} // namespace
