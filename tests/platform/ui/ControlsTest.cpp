#include "ControlParent.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/Button.h"
#include "ui/Static.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        parent.CreateVisible();
        ASSERT_TRUE(parent.GetSafeHwnd());
    }
    void TearDown() override { parent.DestroyWindow(); }

    static std::string Cmd(int id, UINT code) { return "cmd " + std::to_string(id) + " " + std::to_string(code); }

    CControlParent parent;
};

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
    parent.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(5, 6, 85, 30));
    CString text;
    label->GetWindowText(text);
    EXPECT_EQ(text, CString("Tlak \xE8\x9A"));
    // Windows-1250 č and š reach Qt as Unicode.
    EXPECT_EQ(qobject_cast<QLabel*>(label->GetWidget())->text(), QString::fromUtf8("Tlak \u010D\u0161"));
    EXPECT_TRUE(qobject_cast<QLabel*>(label->GetWidget())->alignment() & Qt::AlignRight);

    Resources::DialogControl unknown{"SysTreeView32", "", 0, 11, 0, 0, 0, 0, WS_CHILD, 0};
    EXPECT_EQ(CreateDialogControl(unknown, &parent, CRect(0, 0, 10, 10)), nullptr);
}

TEST_F(ControlsTest, FactoryControlsGoWithTheirParent)
{
    CWnd* button = parent.Add("button", 10, BS_PUSHBUTTON, CRect(0, 0, 50, 20), "OK");
    ASSERT_NE(button, nullptr);
    HWND hwnd = button->GetSafeHwnd();
    parent.DestroyWindow();
    // The object deleted itself with its window (the sanitizer build catches a leak or a double delete).
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(ControlsTest, CheckBoxesReportClicksAndTheAutomaticKindsToggle)
{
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
        parent.CheckDlgButton(id, BST_UNCHECKED);
        EXPECT_EQ(parent.IsDlgButtonChecked(id), BST_UNCHECKED);
    }
}

TEST_F(ControlsTest, AutomaticRadioButtonsUncheckTheRestOfTheirGroupOnly)
{
    CButton* a = AsButton(parent.Add("BUTTON", 1001, BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 0, 80, 20), "A"));
    CButton* b = AsButton(parent.Add("BUTTON", 1002, BS_AUTORADIOBUTTON, CRect(0, 20, 80, 40), "B"));
    CButton* c = AsButton(parent.Add("BUTTON", 1003, BS_AUTORADIOBUTTON, CRect(0, 40, 80, 60), "C"));
    CButton* other = AsButton(parent.Add("BUTTON", 1004, BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 60, 80, 80), "D"));
    CButton* plain = AsButton(parent.Add("BUTTON", 1005, BS_RADIOBUTTON, CRect(0, 80, 80, 100), "E"));
    ASSERT_TRUE(a && b && c && other && plain);
    other->SetCheck(BST_CHECKED);
    a->SetCheck(BST_CHECKED);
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
    EXPECT_EQ(button->GetButtonStyle() & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    button->EnableWindow(FALSE);
    parent.log.clear();
    button->SendMessage(BM_CLICK);
    EXPECT_FALSE(parent.Has(Cmd(IDOK, BN_CLICKED))); // a disabled button is not clicked
}

TEST_F(ControlsTest, OwnerDrawnStaticAsksItsParentToDraw)
{
    CWnd* area = parent.Add("STATIC", 300, SS_OWNERDRAW, CRect(0, 0, 40, 30));
    ASSERT_NE(area, nullptr);
    QImage image = area->GetWidget()->grab().toImage();
    EXPECT_TRUE(parent.Has("draw 300 0"));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 0)); // item data 0: the parent filled black
}
