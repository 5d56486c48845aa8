// The dialogs in which the physician enters a value of a test, driven as a user would.
#include "documents/dialogs/DlgComment.h"
#include "documents/dialogs/DlgFinishTestReason.h"
#include "views/dialogs/DlgHREdition.h"
#include "views/dialogs/DlgLargeText.h"
#include "documents/dialogs/DlgMetabolismAnalyse.h"
#include "documents/dialogs/DlgSPBDPBBorg.h"

#include "../../../../resources/Vamber/resource.h"
#include "../../application/CommandWindow.h"
#include "../../application/ModalScript.h"
#include "../../application/VamberAppFixture.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/Edit.h"
#include "ui/FontFaces.h"
#include "ui/SpinButtonCtrl.h"

#include <QFontInfo>
#include <QWidget>

#include <vector>

namespace {

// Types values into the entry dialogs as a user would and checks what each accepts, refuses and
// hands back. A ModalScript holds one step per expected DoModal call, so it must be filled before
// the dialog runs, and its steps are used in order. Inside a step the driver types and presses OK
// or Cancel, and the test then reads the dialog's members or getters. A refused value leaves the
// dialog open, so those steps end with Cancel and the values given at the start must survive. The
// large text window is the exception: it is created directly and has no script.
class EntryDialogsTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
    }
    // Collects the message boxes of the whole test. Its count keeps growing, so tests with several
    // dialogs compare it with an earlier count.
    MessageBoxRecorder m_boxes;
};

// The limit of 80 is applied when OK is pressed and not when the proposal is shown. The text is
// never shortened by the dialog; the user has to do it.
TEST_F(EntryDialogsTest, FinishReasonShowsALongProposalWholeAndTakesItOnlyCutToEighty)
{
    const CString proposal(CString('r', 100));
    const CString cut(CString('r', 80));
    ModalScript script;
    script
        .Then([&](CDialog&, DialogDriver& driver) {
            EXPECT_EQ(driver.Text(IDC_FINISH_REASON), proposal);
            EXPECT_TRUE(driver.HasFocus(IDC_FINISH_REASON));
            driver.PressOk();
            EXPECT_EQ(m_boxes.LastText(), CString("Please enter no more than 80 characters."));
            driver.PressCancel();
        })
        .Then([&](CDialog&, DialogDriver& driver) {
            driver.PressOk();
            // The first dialog already caused one box, so this refusal is the second. The 81
            // characters of cut + "x" cause the third, and exactly 80 pass.
            ASSERT_EQ(m_boxes.Boxes().size(), 2u);
            driver.SetText(IDC_FINISH_REASON, cut + "x");
            driver.PressOk();
            ASSERT_EQ(m_boxes.Boxes().size(), 3u);
            driver.SetText(IDC_FINISH_REASON, cut);
            driver.PressOk();
        });
    CDlgFinishTestReason cancelled;
    cancelled.m_strText = proposal;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.m_strText, proposal) << "the owner's text stays the proposal";

    CDlgFinishTestReason accepted;
    accepted.m_strText = proposal;
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(accepted.m_strText, cut);
    // Both steps were used, so each DoModal really opened a dialog.
    EXPECT_TRUE(script.Done());
}

// Each case changes one field. 'index' is that field's place in GetValues: systolic, diastolic,
// Borg, lactate, fatigue. 'value' counts only for accepted cases. The cases probe the edges: Borg
// refuses 5 and 21 but takes 6, lactate refuses 25.1, systolic takes 0 but refuses 301, and
// fatigue takes 10 but not 10.5.
TEST_F(EntryDialogsTest, PressureAndBorgFieldsKeepTheirRanges)
{
    struct Case {
        int field;
        const char* typed;
        bool accepted;
        int index;
        double value;
    } cases[] = {
        {IDC_BORG, "5", false, 2, 0},      {IDC_BORG, "6", true, 2, 6},       {IDC_BORG, "21", false, 2, 0},
        {IDC_LACTATE, "2.5", true, 3, 2.5}, {IDC_LACTATE, "25.1", false, 3, 0}, {IDC_SBP, "301", false, 0, 0},
        {IDC_SBP, "0", true, 0, 0},         {IDC_DBP, "-1", false, 1, 0},      {IDC_FATIGUE, "10", true, 4, 10},
        {IDC_FATIGUE, "10.5", false, 4, 0}, {IDC_DBP, "abc", false, 1, 0},
    };
    // All five are valid, so a refusal can be caused only by the typed field.
    const double given[5] = {120, 80, 13, 1.5, 3.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = m_boxes.Boxes().size();
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            driver.SetText(c.field, c.typed);
            driver.PressOk();
            if (!c.accepted) {
                EXPECT_EQ(m_boxes.Boxes().size(), boxes + 1) << "the framework's message";
                // The focus goes back to the refused field so that the user can correct it.
                EXPECT_TRUE(driver.HasFocus(c.field));
                driver.PressCancel();
            }
        });
        CDlgSPBDPBBorg dialog;
        dialog.SetValues(given[0], given[1], given[2], given[3], given[4]);
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
        double got[5] = {};
        dialog.GetValues(got[0], got[1], got[2], got[3], got[4]);
        // Only the typed field may change. Borg "6" gives 120, 80, 6, 1.5, 3.5, while a refused
        // case gives back all five values as they were.
        for (int i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(got[i], c.accepted && i == c.index ? c.value : given[i]) << i;
    }
}

// Lactate and fatigue are shown with one decimal, so 7 appears as "7.0"; the other three are shown
// as whole numbers.
TEST_F(EntryDialogsTest, PressureAndBorgOpensWithTheValuesTheirDecimalsAndTheFocusOnSystolic)
{
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(driver.Text(IDC_SBP), CString("135"));
        EXPECT_EQ(driver.Text(IDC_DBP), CString("85"));
        EXPECT_EQ(driver.Text(IDC_BORG), CString("14"));
        EXPECT_EQ(driver.Text(IDC_LACTATE), CString("4.2"));
        EXPECT_EQ(driver.Text(IDC_FATIGUE), CString("7.0"));
        EXPECT_TRUE(driver.HasFocus(IDC_SBP));
        // The lactate spin steps by its one decimal and stops at its range.
        auto* spin = dynamic_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(IDC_LACTATE_SPIN));
        // The cast gives null if the control is missing or of another class, and the steps below
        // need it.
        ASSERT_NE(spin, nullptr);
        spin->Step(+1);
        EXPECT_EQ(driver.Text(IDC_LACTATE), CString("4.3"));
        driver.SetText(IDC_LACTATE, "25.0");
        // A further step at the upper end of 25.0 neither passes it nor wraps round to the start.
        spin->Step(+1);
        EXPECT_EQ(driver.Text(IDC_LACTATE), CString("25.0"));
        driver.PressOk();
    });
    CDlgSPBDPBBorg dialog;
    dialog.SetValues(135, 85, 14, 4.2, 7);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    double s, d, b, l, f;
    dialog.GetValues(s, d, b, l, f);
    // OK reads the field as the spin left it, so the typed 25.0 replaces the 4.2 given at the
    // start.
    EXPECT_DOUBLE_EQ(l, 25.0);
    EXPECT_DOUBLE_EQ(f, 7.0);
}

// Accepts 0 to 255, both ends included. 256, a negative number and text are refused, and the
// member then keeps its 72.
TEST_F(EntryDialogsTest, HeartRateIsHeldToAByte)
{
    struct Case {
        const char* typed;
        bool accepted;
        UINT value;
    } cases[] = {{"256", false, 0}, {"255", true, 255}, {"0", true, 0}, {"-1", false, 0}, {"x", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            EXPECT_EQ(driver.Text(IDC_HR_VALUE), CString("72"));
            driver.SetText(IDC_HR_VALUE, c.typed);
            driver.PressOk();
            if (!c.accepted)
                driver.PressCancel();
        });
        // A new dialog for each case, so that every one opens with 72 whatever the case before it
        // entered.
        CDlgHREdition dialog;
        dialog.m_nHR = 72;
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.m_nHR, c.accepted ? c.value : 72u);
    }
}

// The main window, which takes the commands that the dialogs post.
TEST_F(EntryDialogsTest, MetabolismAnalyseStoresItsMinutesOnlyWithinItsRange)
{
    CommandWindow main;
    ASSERT_TRUE(main.CreateEx(0, "Main", "Main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The dialog's command goes to the application's main window, so the recording window has to
    // take that place before the dialog opens.
    App().m_pMainWnd = &main;
    App().m_nMinPhsTimeEnergy = 5;
    // Stores the 5 so that the settings on disk agree with the member when the dialog opens.
    App().SerialSettings(FALSE);
    ModalScript script;
    script
        .Then([&](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(driver.Text(IDC_METABOLISM_MINUTES), CString("5"));
            // The sentence and its unit in letters three times the dialog's.
            CFont* normal = dialog.GetDlgItem(IDC_METABOLISM_MINUTES)->GetFont();
            CFont* large = dialog.GetDlgItem(IDC_METABOLISM_TEXT)->GetFont();
            ASSERT_NE(normal, nullptr);
            ASSERT_NE(large, nullptr);
            // Compares the stored heights as a ratio, which holds whether heights are kept as
            // positive or negative numbers. The Qt pixel sizes are compared further down, because
            // the font actually drawn must follow too.
            EXPECT_EQ(large->m_lf.lfHeight, 3 * normal->m_lf.lfHeight);
            // The same font object is expected here, not merely an equal one.
            EXPECT_EQ(dialog.GetDlgItem(IDC_METABOLISM_UNIT)->GetFont(), large);
            EXPECT_EQ(dialog.GetDlgItem(IDC_METABOLISM_TEXT)->GetWidget()->font().pixelSize(),
                      3 * dialog.GetDlgItem(IDC_METABOLISM_MINUTES)->GetWidget()->font().pixelSize());

            driver.Click(IDC_METABOLISM_CHANGE_PHASES);
            // The command is posted, not sent, so it arrives only when the message loop runs.
            EXPECT_TRUE(UiPump::RunUntil([&] { return !main.commands.empty(); }));
            EXPECT_EQ(main.commands, std::vector<UINT>{ID_TEST_PHASES});
            // The values next to the range of 3..99 on either side. Each must bring its own
            // message.
            for (const char* refused : {"2", "100"}) {
                const size_t boxes = m_boxes.Boxes().size();
                driver.SetText(IDC_METABOLISM_MINUTES, refused);
                driver.PressOk();
                EXPECT_EQ(m_boxes.Boxes().size(), boxes + 1) << refused;
                EXPECT_EQ(m_boxes.LastText(), CString("Please enter an integer between 3 and 99."));
            }
            // 40 would be valid, so only the Close button can be the reason that it is not kept.
            // The next dialog must show 5 again.
            driver.SetText(IDC_METABOLISM_MINUTES, "40");
            driver.PressCancel(); // "Close"
        })
        .Then([&](CDialog&, DialogDriver& driver) {
            EXPECT_EQ(driver.Text(IDC_METABOLISM_MINUTES), CString("5"));
            driver.SetText(IDC_METABOLISM_MINUTES, "99");
            driver.PressOk();
        });
    CDlgMetabolismAnalyse closed;
    EXPECT_EQ(closed.DoModal(), IDCANCEL);
    EXPECT_EQ(App().m_nMinPhsTimeEnergy, 5);
    CDlgMetabolismAnalyse accepted;
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(App().m_nMinPhsTimeEnergy, 99);
    // Stored with the settings: a fresh load reads it.
    App().m_nMinPhsTimeEnergy = 3;
    // The member was set to 3 just before, so the 99 can only have come from the stored settings.
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_nMinPhsTimeEnergy, 99);
    // 'main' is a local object, so the application must let go of it before it is destroyed.
    App().m_pMainWnd = nullptr;
    main.DestroyWindow();
}

// GetLines returns the lines as the edit field displays them, so a wrapped paragraph comes back as
// several entries. The blocks cover an unchanged text, a paragraph that wraps at blanks, one long
// word, and Cancel.
TEST_F(EntryDialogsTest, CommentKeepsTheLinesAsShownEachCutToTwoHundred)
{
    const CString word = "breathing ";
    CString paragraph;
    // "breathing " has 10 characters, so the loop stops at exactly 60, and the three copies used
    // below make 180.
    while (paragraph.GetLength() < 60)
        paragraph += word;
    const CString longLine(CString('w', 250));

    CStringArray given;
    given.Add("Stopped by the patient.");
    given.Add("");
    given.Add("HR 180");
    // Unchanged text comes back as it went in: no empty line is added at the end.
    {
        ModalScript script;
        script.Then([](CDialog&, DialogDriver& driver) {
            // Every line is shown with a line end, the last one too. The empty piece after that
            // final line end must not come back as a fourth line.
            EXPECT_EQ(driver.Text(IDC_COMMENT_TEXT), CString("Stopped by the patient.\r\n\r\nHR 180\r\n"));
            driver.PressOk();
        });
        CDlgComment dialog;
        dialog.SetLines(given);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        CStringArray lines;
        dialog.GetLines(lines);
        ASSERT_EQ(lines.GetSize(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i], given[i]);
    }
    // One long paragraph is stored as the lines it wraps into; a long line that cannot wrap is cut.
    {
        int shownLines = 0;
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            driver.SetText(IDC_COMMENT_TEXT, paragraph + paragraph + paragraph);
            // Read while the dialog is open, since the wrapping belongs to the live control. The
            // reference cast throws if the control is not an edit field.
            shownLines = dynamic_cast<CEdit&>(*dialog.GetDlgItem(IDC_COMMENT_TEXT)).GetLineCount();
            driver.PressOk();
        });
        CDlgComment dialog;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        CStringArray lines;
        dialog.GetLines(lines);
        EXPECT_GE(shownLines, 3);
        ASSERT_EQ(lines.GetSize(), shownLines);
        CString joined;
        for (int i = 0; i < lines.GetSize(); ++i) {
            // Each entry must carry text, so wrapping adds no blank line between the pieces or
            // after the last one.
            EXPECT_FALSE(lines[i].IsEmpty());
            joined += lines[i];
        }
        // Joining without a separator restores the text, so the blank at each break stays with its
        // line.
        EXPECT_EQ(joined, paragraph + paragraph + paragraph);
    }
    {
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            // Without wrapping a word, the field shows the long "word" on lines of its own width.
            driver.SetText(IDC_COMMENT_TEXT, longLine);
            driver.PressOk();
        });
        CDlgComment dialog;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        CStringArray lines;
        dialog.GetLines(lines);
        CString joined;
        for (int i = 0; i < lines.GetSize(); ++i) {
            // The word has 250 characters and no blank, so it has to be broken inside; no piece
            // may exceed the limit for a stored line.
            EXPECT_LE(lines[i].GetLength(), CDlgComment::kMaxLineLength);
            joined += lines[i];
        }
        EXPECT_EQ(joined, longLine) << "broken where shown, nothing lost";
    }
    // Cancel keeps the lines given.
    {
        ModalScript script;
        script.Then([](CDialog&, DialogDriver& driver) {
            driver.SetText(IDC_COMMENT_TEXT, "other");
            driver.PressCancel();
        });
        CDlgComment dialog;
        dialog.SetLines(given);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        CStringArray lines;
        dialog.GetLines(lines);
        // Stops the test before the index below could go past the end of the array.
        ASSERT_EQ(lines.GetSize(), 3);
        EXPECT_EQ(lines[2], CString("HR 180"));
    }
}

// The owner sets m_strText and the window copies it to the label in two ways: at once through
// ShowText, or at its next paint.
TEST_F(EntryDialogsTest, LargeTextShowsItsValueInHundredUnitBoldLetters)
{
    CDlgLargeText window;
    ASSERT_TRUE(window.Create(nullptr));
    EXPECT_FALSE(window.IsWindowVisible()) << "made hidden";
    window.m_strText = "152";
    // Setting the member alone does not change the label; this call copies it.
    window.ShowText();
    CWnd* label = window.GetDlgItem(IDC_LARGE_TEXT);
    ASSERT_NE(label, nullptr);
    CString shown;
    label->GetWindowText(shown);
    EXPECT_EQ(shown, CString("152"));
    CFont* font = label->GetFont();
    ASSERT_NE(font, nullptr);
    // The logical font is checked first; the label's Qt font is checked for bold separately below.
    EXPECT_EQ(font->m_lf.lfHeight, CDlgLargeText::kHeight);
    EXPECT_EQ(font->m_lf.lfWeight, FW_BOLD);
    // The maker's face where installed, else a face of the machine's own.
    const CString face = font->m_lf.lfFaceName;
    EXPECT_TRUE(face == CDlgLargeText::kFace || face == CDlgLargeText::kFallbackFace) << face.GetString();
    // The fallback must also be a face that the machine really has, or Qt would silently put
    // another in its place.
    EXPECT_TRUE(IsFontFaceInstalled(face));
    EXPECT_TRUE(QFontInfo(label->GetWidget()->font()).bold());

    // A paint shows a text the owner set without asking.
    window.m_strText = "153";
    window.ShowWindow(SW_SHOW);
    // Requests the paint that picks up the new text. It happens later in the event loop, so the
    // label is polled until it shows 153.
    window.Invalidate();
    EXPECT_TRUE(UiPump::RunUntil([&] {
        label->GetWindowText(shown);
        return shown == CString("153");
    }));
}

} // namespace
