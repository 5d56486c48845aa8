/*
 * Exercises the dialog layer from end to end: data exchange and validation, focus order, nested
 * modal dialogs, message maps and message boxes. Most modal tests install a handler through
 * ModalAnswer before DoModal; it receives the running dialog, works it through DialogDriver and
 * ends it by a button, a key or its return value, after which the test reads the members of
 * SampleDialog. Tests without a handler queue zero-delay timers before DoModal, because the call
 * blocks in a real event loop. The handler and the interface language outlast a single dialog, so
 * a scope object and TearDown put them back.
 */
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "resources/resource.h"

#include "core/Resources.h"
#include "core/WinStyles.h"
#include "ui/DataExchange.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The patient dialog of the tests: one field per exchange rule.
class SampleDialog : public CDialog {
public:
    explicit SampleDialog(CWnd* parent = nullptr) : CDialog(IDD_SAMPLE, parent) {}

    // These starting values all lie inside the limits set in DoDataExchange, so a test can spoil
    // one field and know that no other field fails.
    CString name = "Kowalski";
    int age = 40;
    UINT count = 3;
    long longValue = -7;
    DWORD word = 9;
    short shortValue = 2;
    BYTE byteValue = 50;
    double weight = 72.5;
    float fraction = 0.25f;
    int smoker = 1;
    // Zero-based position in the radio group that starts at IDC_SEX_MALE: 1 checks IDC_SEX_FEMALE,
    // and a click on IDC_SEX_OTHER saves 2.
    int sex = 1;
    int protocol = 2;
    // Filled on save only, with the text of the item whose index goes into protocol.
    CString protocolName;
    int device = 0;

    BOOL OnInitDialog() override
    {
        // The lists must be filled before the base call, which loads the members into the
        // controls. Index 2 can select "Constant" only once three items exist.
        for (const char* item : {"Ramp", "Step", "Constant"})
            SendDlgItemMessage(IDC_PROTOCOL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        for (const char* item : {"Bicycle", "Treadmill"})
            SendDlgItemMessage(IDC_DEVICE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return CDialog::OnInitDialog();
    }

protected:
    // Runs in both directions, loading controls or saving them. Each DDV call directly follows the
    // DDX call of its field, since a failed check puts the focus on the control exchanged last. On
    // save the member already holds the new value when its DDV call checks it, and a failure ends
    // the exchange before the later fields.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, name);
        DDV_MaxChars(pDX, name, 10);
        DDX_Text(pDX, IDC_AGE, age);
        DDV_MinMaxInt(pDX, age, 0, 120);
        DDX_Text(pDX, IDC_COUNT, count);
        DDV_MinMaxUInt(pDX, count, 1, 10);
        DDX_Text(pDX, IDC_LONG, longValue);
        DDV_MinMaxLong(pDX, longValue, -1000, 1000);
        DDX_Text(pDX, IDC_DWORD, word);
        DDV_MinMaxDWord(pDX, word, 0, 65535);
        DDX_Text(pDX, IDC_SHORT, shortValue);
        DDV_MinMaxShort(pDX, shortValue, -5, 5);
        DDX_Text(pDX, IDC_BYTE, byteValue);
        DDV_MinMaxByte(pDX, byteValue, 1, 200);
        DDX_Text(pDX, IDC_WEIGHT, weight);
        DDV_MinMaxDouble(pDX, weight, 20.5, 300);
        DDX_Text(pDX, IDC_FLOAT, fraction);
        DDV_MinMaxFloat(pDX, fraction, 0, 1);
        DDX_Check(pDX, IDC_SMOKER, smoker);
        DDX_Radio(pDX, IDC_SEX_MALE, sex);
        DDX_CBIndex(pDX, IDC_PROTOCOL, protocol);
        // On load the name would compete with the index for the same selection, so the index alone
        // decides there.
        if (pDX->m_bSaveAndValidate)
            DDX_CBString(pDX, IDC_PROTOCOL, protocolName);
        DDX_LBIndex(pDX, IDC_DEVICE, device);
    }
};

// Installs a modal dialog handler for the life of the object.
class ModalAnswer {
public:
    // Keeps the handler that was set before, so that objects in nested scopes unwind in order. The
    // object must live until DoModal has returned.
    explicit ModalAnswer(UiHooks::ModalDialogHandler handler)
        : m_previous(UiHooks::SetModalDialogHandler(std::move(handler)))
    {
    }
    ~ModalAnswer() { UiHooks::SetModalDialogHandler(std::move(m_previous)); }

private:
    UiHooks::ModalDialogHandler m_previous;
};

class DialogTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is created.
    void SetUp() override { EnsureQtApplication(); }
    // Runs after a failed assertion too, so a test that switches the language cannot change the
    // messages expected by the next one.
    void TearDown() override { Resources::SetLanguage(Resources::English); }
};

TEST_F(DialogTest, ModalDialogShowsMembersAndTakesTheEditedValuesOnOk)
{
    SampleDialog dialog;
    // Called in place of the modal loop once the dialog is initialised, so the first checks see
    // the values loaded from the members.
    ModalAnswer answer([](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        EXPECT_EQ(driver.Text(IDC_NAME), "Kowalski");
        EXPECT_EQ(driver.Text(IDC_LONG), "-7");
        EXPECT_EQ(driver.Text(IDC_WEIGHT), "72.5");
        EXPECT_EQ(driver.Text(IDC_FLOAT), "0.25");
        EXPECT_EQ(driver.Check(IDC_SMOKER), UINT(BST_CHECKED));
        EXPECT_EQ(driver.Check(IDC_SEX_FEMALE), UINT(BST_CHECKED));
        EXPECT_EQ(driver.Check(IDC_SEX_MALE), UINT(BST_UNCHECKED));
        EXPECT_EQ(driver.Selection(IDC_PROTOCOL), 2);
        EXPECT_EQ(driver.Selection(IDC_DEVICE), 0);
        EXPECT_TRUE(driver.HasFocus(IDC_NAME)); // the first tab stop
        driver.SetText(IDC_NAME, "Nowak");
        // The blanks around the number must be accepted. The numbers typed here sit exactly on a
        // limit of their field, such as 120 for 0 to 120 or 20.5 for 20.5 to 300, which shows that
        // the limits are inclusive.
        driver.SetText(IDC_AGE, " 120 ");
        driver.SetText(IDC_COUNT, "10");
        driver.SetText(IDC_LONG, "-1000");
        driver.SetText(IDC_DWORD, "65535");
        driver.SetText(IDC_SHORT, "-5");
        driver.SetText(IDC_BYTE, "200");
        driver.SetText(IDC_WEIGHT, "20.5");
        driver.SetText(IDC_FLOAT, "1");
        driver.SetCheck(IDC_SMOKER, false);
        // Checking one radio button must clear the others of its group, so the female button is
        // unchecked next and sex is saved as 2.
        driver.Click(IDC_SEX_OTHER);
        EXPECT_EQ(driver.Check(IDC_SEX_FEMALE), UINT(BST_UNCHECKED));
        driver.Select(IDC_PROTOCOL, 0);
        driver.Select(IDC_DEVICE, 1);
        driver.PressOk();
        return -5; // not taken: the dialog ended itself
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The window is gone once DoModal returns, so from here on only the members can be checked.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog.name, "Nowak");
    EXPECT_EQ(dialog.age, 120);
    EXPECT_EQ(dialog.count, 10u);
    EXPECT_EQ(dialog.longValue, -1000);
    EXPECT_EQ(dialog.word, 65535u);
    EXPECT_EQ(dialog.shortValue, -5);
    EXPECT_EQ(dialog.byteValue, 200);
    EXPECT_DOUBLE_EQ(dialog.weight, 20.5);
    EXPECT_FLOAT_EQ(dialog.fraction, 1.0f);
    EXPECT_EQ(dialog.smoker, 0);
    EXPECT_EQ(dialog.sex, 2);
    EXPECT_EQ(dialog.protocol, 0);
    EXPECT_EQ(dialog.protocolName, "Ramp");
    EXPECT_EQ(dialog.device, 1);
}

TEST_F(DialogTest, InvalidFieldShowsTheFrameworkMessageAndKeepsTheDialogOpenWithFocusOnIt)
{
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // Text that does not parse or does not fit the type gets the plain message; a value that fits
    // but breaks the limits gets the range message. For the short field, 40000 exceeds 16 bits and
    // is "an integer" error, while 6 fits and fails against -5 to 5. The weight "7O" ends in a
    // letter, not a zero.
    const Case cases[] = {
        {IDC_NAME, "Abcdefghijk", "Please enter no more than 10 characters."},
        {IDC_AGE, "abc", "Please enter an integer."},
        {IDC_AGE, "12a", "Please enter an integer."},
        {IDC_AGE, "", "Please enter an integer."},
        {IDC_AGE, "121", "Please enter an integer between 0 and 120."},
        {IDC_AGE, "-1", "Please enter an integer between 0 and 120."},
        {IDC_COUNT, "-1", "Please enter an integer."},
        {IDC_COUNT, "11", "Please enter an integer between 1 and 10."},
        {IDC_LONG, "1001", "Please enter an integer between -1000 and 1000."},
        {IDC_DWORD, "65536", "Please enter an integer between 0 and 65535."},
        {IDC_SHORT, "40000", "Please enter an integer."},
        {IDC_SHORT, "6", "Please enter an integer between -5 and 5."},
        {IDC_BYTE, "256", "Please enter an integer."},
        {IDC_BYTE, "0", "Please enter an integer between 1 and 200."},
        {IDC_WEIGHT, "7O", "Please enter a number."},
        {IDC_WEIGHT, "20.4", "Please enter a number between 20.5 and 300."},
        {IDC_FLOAT, "1.5", "Please enter a number between 0 and 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // A new recorder for each row starts with no boxes, so the count checked below belongs to
        // this row alone.
        MessageBoxRecorder boxes;
        SampleDialog dialog;
        const int before = dialog.age;
        ModalAnswer answer([&](CDialog& d) -> INT_PTR {
            DialogDriver driver(d);
            driver.SetText(c.id, c.text);
            // Without this move the field might hold the focus already, and the check after OK
            // would prove nothing. The target must differ from the field under test, hence the
            // choice between two controls.
            d.GotoDlgCtrl(d.GetDlgItem(c.id == IDC_SMOKER ? IDC_AGE : IDC_SMOKER)); // focus elsewhere first
            driver.PressOk();
            EXPECT_EQ(boxes.LastText(), c.message);
            EXPECT_TRUE(driver.HasFocus(c.id));
            // Taken as the result because the failed OK left the dialog running; a dialog that had
            // ended itself would keep its own result.
            return IDCANCEL;
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL); // still open after the failed OK
        // One box means that the exchange stopped at the first bad field. This is an assertion
        // because the next line reads element 0.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        // The age rows are left out because DDX_Text may store a number such as 121 before the
        // range check rejects it. In the other rows age must keep its value.
        if (c.id != IDC_AGE)
            EXPECT_EQ(dialog.age, before);
    }
}

TEST_F(DialogTest, ValidationMessagesFollowTheInterfaceLanguage)
{
    Resources::SetLanguage(Resources::Polish);
    MessageBoxRecorder boxes;
    SampleDialog dialog;
    ModalAnswer answer([](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        // 200 is a valid integer above the limit of 120, so the range message is chosen and its
        // two limits are filled into the Polish text.
        driver.SetText(IDC_AGE, "200");
        driver.PressOk();
        return IDCANCEL;
    });
    dialog.DoModal();
    EXPECT_EQ(boxes.LastText(), CString::FromUtf8("Proszę wprowadzić liczbę całkowitą z zakresu od 0 do 120."));
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    // The key goes to an edit field, not to a button, so the dialog itself has to translate it
    // into OK or Cancel.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SampleDialog dialog;
        ModalAnswer answer([&](CDialog& d) -> INT_PTR {
            // Edited in both rounds: Enter must save the new name, while Escape must leave the
            // member at "Kowalski".
            DialogDriver(d).SetText(IDC_NAME, "Typed");
            QTest::keyClick(d.GetDlgItem(IDC_AGE)->GetWidget(), Qt::Key(key));
            // Comes out of DoModal only if the key did not end the dialog, which then fails either
            // expectation.
            return -5;
        });
        if (key == Qt::Key_Return) {
            EXPECT_EQ(dialog.DoModal(), IDOK);
            EXPECT_EQ(dialog.name, "Typed");
        } else {
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
            EXPECT_EQ(dialog.name, "Kowalski");
        }
    }
}

TEST_F(DialogTest, TabMovesThroughTheTabStopsInTemplateOrder)
{
    SampleDialog dialog;
    ModalAnswer answer([](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        EXPECT_TRUE(driver.HasFocus(IDC_NAME));
        // The same step is tried by both routes: the Tab key goes forward, and PrevDlgCtrl goes
        // back.
        QTest::keyClick(d.GetDlgItem(IDC_NAME)->GetWidget(), Qt::Key_Tab);
        EXPECT_TRUE(driver.HasFocus(IDC_AGE));
        d.PrevDlgCtrl();
        EXPECT_TRUE(driver.HasFocus(IDC_NAME));
        d.PrevDlgCtrl(); // wraps round to the last tab stop
        EXPECT_TRUE(driver.HasFocus(IDCANCEL));
        return IDCANCEL;
    });
    dialog.DoModal();
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndRunsANestedLoopWithoutHook)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "Owner", "Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    SampleDialog dialog(&owner);
    bool ownerEnabledInside = true;
    // No handler is installed, so DoModal runs its own loop and this timer fires inside it. It has
    // to be queued first, as nothing after DoModal runs until the dialog ends.
    QTimer::singleShot(0, [&] {
        // Sampled while the dialog is open and compared later, since the owner is enabled again by
        // the time DoModal returns.
        ownerEnabledInside = owner.IsWindowEnabled();
        DialogDriver(dialog).SetText(IDC_NAME, "Loop");
        DialogDriver(dialog).PressOk();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dialog.name, "Loop");
    owner.DestroyWindow();
}

// Clicks a control of the dialog with the mouse, as a user would (a disabled widget ignores it).
void MouseClick(CDialog& dialog, int id)
{
    QWidget* widget = dialog.GetDlgItem(id)->GetWidget();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The first dialog with and without an owner window of its own (without one, as a program's
// first dialog before its main window exists).
class NestedDialogTest : public DialogTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The base call comes first because creating the owner window already needs the Qt
        // application.
        DialogTest::SetUp();
        if (GetParam()) {
            ASSERT_TRUE(owner.CreateEx(0, "Owner", "Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
        }
    }
    // With an owner, checks after each test that both the window state and the Qt widget are
    // enabled again, so no nested dialog left the owner locked. Without one there is no handle and
    // the block is skipped.
    void TearDown() override
    {
        if (owner.GetSafeHwnd()) {
            EXPECT_TRUE(owner.IsWindowEnabled());
            EXPECT_TRUE(owner.GetWidget()->isEnabled());
            owner.DestroyWindow();
        }
        DialogTest::TearDown();
    }
    CWnd* Owner() { return owner.GetSafeHwnd() ? &owner : nullptr; }

    // A member of the fixture, so it outlives the dialogs that the test bodies declare as locals.
    CWnd owner;
};

// Bool() runs each parameterised test twice, without and with the owner window.
INSTANTIATE_TEST_SUITE_P(OwnerWindow, NestedDialogTest, ::testing::Bool());

TEST_P(NestedDialogTest, ModalDialogOpenedFromAModalDialogTakesInputThroughTheHook)
{
    SampleDialog outer(Owner());
    SampleDialog inner(&outer);
    INT_PTR innerResult = 0;
    // One handler serves both levels. The call for outer runs inner.DoModal, which enters the
    // handler again with inner; the address of the dialog tells the two calls apart.
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        if (&d == &outer) {
            EXPECT_TRUE(d.GetWidget()->isEnabled());
            innerResult = inner.DoModal();
            // The outer dialog must be usable as soon as the inner call returns, since its own OK
            // is clicked next.
            EXPECT_TRUE(outer.IsWindowEnabled());
            EXPECT_TRUE(d.GetDlgItem(IDOK)->GetWidget()->isEnabled());
            driver.SetText(IDC_NAME, "Outer");
            driver.Click(IDOK);
            return -5;
        }
        // Both the window state and the widget are checked, because input is really blocked by the
        // disabled Qt widget.
        EXPECT_FALSE(outer.IsWindowEnabled());
        EXPECT_FALSE(outer.GetWidget()->isEnabled());
        EXPECT_TRUE(d.GetWidget()->isEnabled());
        driver.SetText(IDC_NAME, "Inner");
        driver.Click(IDC_SMOKER); // checked → unchecked
        driver.Click(IDOK);
        return -5;
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_EQ(inner.name, "Inner");
    EXPECT_EQ(inner.smoker, 0);
    EXPECT_EQ(outer.name, "Outer");
}

TEST_P(NestedDialogTest, ModalDialogOpenedFromAModalDialogTakesMouseClicksInItsOwnLoop)
{
    SampleDialog outer(Owner());
    SampleDialog inner(&outer);
    INT_PTR innerResult = 0;
    // Should a click be lost, the dialogs end anyway (and the results show it) instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        // The inner dialog is ended before the outer one, whose loop encloses it. The result -2
        // matches neither IDOK nor IDCANCEL, so a lost click shows up as a failure.
        for (CDialog* d : {static_cast<CDialog*>(&inner), static_cast<CDialog*>(&outer)})
            if (d->GetSafeHwnd())
                d->EndDialog(-2);
    });
    guard.start(20000);
    QTimer::singleShot(0, [&] {
        // Queued from within the outer loop just before inner.DoModal blocks, so it fires in the
        // inner loop, when the controls of inner exist.
        QTimer::singleShot(0, [&] {
            MouseClick(inner, IDC_SMOKER);
            MouseClick(inner, IDOK);
        });
        innerResult = inner.DoModal();
        // Reached only after the inner loop has ended; the click proves that the outer dialog
        // takes the mouse again.
        MouseClick(outer, IDCANCEL);
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_EQ(inner.smoker, 0);
}

TEST_F(DialogTest, DialogWithoutTemplateFailsToRun)
{
    // Constructing the dialog succeeds, as the template is looked up only when it runs; the
    // failure is the -1 from DoModal.
    CDialog dialog(IDD_MISSING);
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed)
{
    SampleDialog dialog;
    // Create loads the members into the controls and returns at once, so the test can work the
    // dialog without a handler or loop.
    ASSERT_TRUE(dialog.Create(IDD_SAMPLE));
    DialogDriver driver(dialog);
    EXPECT_EQ(driver.Text(IDC_AGE), "40");
    driver.SetText(IDC_AGE, "41");
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.age, 41);
    // Shown first, so that the invisible state checked below can only come from the OK button.
    dialog.ShowWindow(SW_SHOW);
    driver.PressOk(); // hides, does not destroy
    EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, DialogUnitsFollowTheFontAndTheDefaultButtonComesFromTheTemplate)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_SAMPLE));
    // A rectangle of 4 by 8 dialog units maps to the average character width and the character
    // height of the dialog font in pixels.
    CRect units(0, 0, 4, 8);
    dialog.MapDialogRect(&units);
    EXPECT_GT(units.right, 2);
    EXPECT_GT(units.bottom, 8);
    CRect client;
    dialog.GetDlgItem(IDC_NAME)->GetWindowRect(&client);
    // The name field is 100 units wide: if 4 units map to 6 pixels, for instance, it must be 100 *
    // 6 / 4 = 150 pixels wide.
    EXPECT_EQ(client.Width(), 100 * units.right / 4);
    // The low word carries the button id and the high word the flag that a default button exists.
    EXPECT_EQ(dialog.GetDefID(), MAKELONG(IDOK, DC_HASDEFID));
    dialog.SetDefID(IDCANCEL);
    EXPECT_EQ(LOWORD(dialog.GetDefID()), IDCANCEL);
    dialog.DestroyWindow();
}

// A dialog whose own protocol message has the number of DM_SETDEFID (WM_USER + 1), as the
// programs it talks to define it.
class ProtocolDialog : public CDialog {
public:
    ProtocolDialog() : CDialog(IDD_SAMPLE) {}
    int requests = 0;
    WPARAM lastWParam = 0;

protected:
    LRESULT OnRequest(WPARAM wParam, LPARAM)
    {
        ++requests;
        lastWParam = wParam;
        // An unusual value, so the sender can tell this reply from the TRUE of the default
        // handling.
        return 77;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProtocolDialog, CDialog)
    ON_MESSAGE(WM_USER + 1, OnRequest)
END_MESSAGE_MAP()

TEST_F(DialogTest, MessageMapRunsBeforeTheDialogsDefaultHandling)
{
    ProtocolDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_SAMPLE));
    // IDCANCEL is a valid button id, so the default handling would have made Cancel the default
    // button had the message got through to it.
    EXPECT_EQ(dialog.SendMessage(WM_USER + 1, IDCANCEL, 0), 77);
    EXPECT_EQ(dialog.requests, 1);
    EXPECT_EQ(dialog.lastWParam, WPARAM(IDCANCEL));
    EXPECT_EQ(LOWORD(dialog.GetDefID()), IDOK) << "the map took the message; the default button stays";
    dialog.DestroyWindow();

    // Without a map entry the dialog's own handling answers the same number.
    SampleDialog plain;
    ASSERT_TRUE(plain.Create(IDD_SAMPLE));
    EXPECT_EQ(plain.SendMessage(DM_SETDEFID, IDCANCEL, 0), TRUE);
    EXPECT_EQ(plain.SendMessage(DM_GETDEFID), LRESULT(MAKELONG(IDCANCEL, DC_HASDEFID)));
    plain.DestroyWindow();
}

TEST_F(DialogTest, MessageBoxHookAnswersEveryType)
{
    struct Case {
        UINT type;
        int answer;
    };
    // Each answer is a button that its box type really has, and several are not the first one, so
    // a fixed reply would fail.
    const Case cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDYES},
        {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDIGNORE},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        boxes.Answer(c.answer);
        EXPECT_EQ(AfxMessageBox("Question", c.type | MB_ICONQUESTION | MB_DEFBUTTON2), c.answer);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // The icon and default button bits must reach the hook unchanged along with the button
        // type.
        EXPECT_EQ(boxes.Boxes()[0].type, c.type | MB_ICONQUESTION | MB_DEFBUTTON2);
    }
    // No answer is set on this recorder, so it replies with the first button of the type. The
    // window below is never created, and the hook still answers for it.
    MessageBoxRecorder boxes;
    CWnd window;
    EXPECT_EQ(window.MessageBox("Text", "Caption", MB_YESNO), IDYES); // the first button by default
    EXPECT_EQ(boxes.Boxes().back().caption, "Caption");
    // The cast selects the overload that takes a string id; the text is then loaded from the
    // resources.
    EXPECT_EQ(AfxMessageBox(UINT(IDR_SHORTSTRING)), IDOK);
    EXPECT_EQ(boxes.LastText(), "Only title\nName");
}

} // namespace
