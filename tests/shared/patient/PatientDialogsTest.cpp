// The patient data dialog driven headless: the check order with its messages and focused fields,
// the month completion, and New/Edit on the record; the age-range message and the file-reading
// messages of the patient record.
#include "patient/DlgPatientData.h"
#include "patient/PatientData.h"

#include "ModalAnswer.h"

#include "core/File.h"
#include "core/Resources.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "ui/ComboBox.h"
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"
#include "utilities/Dates.h"
#include "utilities/StringList.h"

#include "../../../resources/Tolmar/resource.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <fstream>
#include <functional>

namespace {

// A complete, acceptable entry.
void FillValid(DialogDriver& d)
{
    d.SetText(IDC_PD_LAST_NAME, "Kowalski");
    d.SetText(IDC_PD_FIRST_NAME, "Jan");
    // The code is the one field that may stay empty.
    d.SetText(IDC_PD_PATIENT_CODE, "");
    d.SetText(IDC_PD_DAY, "5");
    // GetMonthName counts from 0, so 6 is July.
    d.SetText(IDC_PD_MONTH, GetMonthName(6, 0));
    d.SetText(IDC_PD_YEAR, "1960");
    d.SetText(IDC_PD_HEIGHT, "180");
    d.SetText(IDC_PD_WEIGHT, "80.5");
    d.SetCheck(IDC_PD_MALE, true);
}

// Builds the expected text from the same resource string the dialog uses, with the arguments put
// in place of its markers. The tests thus check which message appears and with what limits, not
// its wording.
CString Message(UINT id, const CString& a1 = CString(), const CString& a2 = CString())
{
    return AfxFormatStrings(LoadStringA(id), a1, a2);
}

CString Number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// Tells the combo box's owner that its edit text changed, as typing does.
void NotifyEdit(CDialog& dialog, int id)
{
    // SetText by itself is not taken as typing, so the tests call this after it. The message is
    // handled before the call returns, and the completed text can be read right away.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->m_hWnd));
}

class PatientDialogTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    // The language is global and one test switches to Polish. TearDown also runs after a failed
    // ASSERT, so the tests that follow find English again.
    void TearDown() override { Resources::SetLanguage(Resources::English); }

    // Returns a new record on each call, so a test can compare an edited one with the untouched
    // original. The middle name holds what the dialog shows as the patient code.
    static CPatientData Stored()
    {
        CPatientData p;
        p.m_strLastName = "Nowak";
        p.m_strFirstName = "Anna";
        p.m_strMiddleName = "A1";
        p.m_dateOfBirth.SetDate(1970, 2, 14);
        p.m_nHeight = 165;
        p.m_dWeight = 60.5;
        p.m_strIdentifier = "ID-7";
        p.SetFemale(1);
        p.m_lPatientID = 42;
        return p;
    }
};

TEST_F(PatientDialogTest, OkStopsAtTheFirstFailingFieldWithItsMessageAndFocus)
{
    // Static, so that the lambdas in the table can use it without a capture.
    static const int thisYear = COleDateTime::GetCurrentTime().GetYear();
    struct Case {
        const char* name;
        // Most rows need only the driver. The dialog is passed as well because the last row
        // unchecks a radio button directly.
        std::function<void(CDialog&, DialogDriver&)> change;
        CString message;
        int focus;
    };
    // Each row spoils a valid entry in one place. 31 February passes the separate day and month
    // checks and fails as a whole date, with the focus on the day. The earliest year is 100 years
    // back, so 101 is refused. Weights are judged after rounding to a tenth: 200.06 becomes 200.1
    // and 0.94 becomes 0.9, both outside 1.0 to 200.0, whereas 200.04 is accepted in the next
    // test. Without a sex the focus goes to the Female button.
    const Case cases[] = {
        {"no last name", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_LAST_NAME, "  "); }, Message(IDS_ENTER_LAST_NAME), IDC_PD_LAST_NAME},
        {"bad last name", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_LAST_NAME, "Kow@lski"); }, Message(IDS_LAST_NAME_INVALID), IDC_PD_LAST_NAME},
        {"long last name", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_LAST_NAME, CString('a', 31)); },
         Message(IDS_LAST_NAME_TOO_LONG, "30"), IDC_PD_LAST_NAME},
        {"no first name", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_FIRST_NAME, ""); }, Message(IDS_ENTER_FIRST_NAME), IDC_PD_FIRST_NAME},
        {"bad first name", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_FIRST_NAME, "J.an"); }, Message(IDS_FIRST_NAME_INVALID), IDC_PD_FIRST_NAME},
        {"code with *", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_PATIENT_CODE, "AB*1"); }, Message(IDS_PATIENT_CODE_INVALID), IDC_PD_PATIENT_CODE},
        {"code with /", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_PATIENT_CODE, "a/b"); }, Message(IDS_PATIENT_CODE_INVALID), IDC_PD_PATIENT_CODE},
        {"no day", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_DAY, ""); }, Message(IDS_ENTER_DAY), IDC_PD_DAY},
        {"day no number", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_DAY, "x"); }, Message(IDS_DAY_NOT_NUMBER), IDC_PD_DAY},
        {"day 32", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_DAY, "32"); }, Message(IDS_DAY_INVALID), IDC_PD_DAY},
        {"day 0", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_DAY, "0"); }, Message(IDS_DAY_INVALID), IDC_PD_DAY},
        {"no month", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_MONTH, ""); }, Message(IDS_ENTER_MONTH), IDC_PD_MONTH},
        {"month 13", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_MONTH, "13"); }, Message(IDS_MONTH_INVALID), IDC_PD_MONTH},
        {"month name", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_MONTH, "Smarch"); }, Message(IDS_MONTH_INVALID), IDC_PD_MONTH},
        {"no year", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_YEAR, ""); }, Message(IDS_ENTER_YEAR), IDC_PD_YEAR},
        {"year no number", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_YEAR, "19x0"); }, Message(IDS_YEAR_NOT_NUMBER), IDC_PD_YEAR},
        {"year too early", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_YEAR, Number(thisYear - 101)); },
         Message(IDS_YEAR_INVALID, Number(thisYear - 100), Number(thisYear)), IDC_PD_YEAR},
        {"31 February", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_DAY, "31"); d.SetText(IDC_PD_MONTH, "2"); },
         Message(IDS_BIRTH_DATE_INVALID), IDC_PD_DAY},
        {"no height", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_HEIGHT, ""); }, Message(IDS_ENTER_HEIGHT), IDC_PD_HEIGHT},
        {"height 29", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_HEIGHT, "29"); }, Message(IDS_HEIGHT_RANGE, "30", "250"), IDC_PD_HEIGHT},
        {"height 251", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_HEIGHT, "251"); }, Message(IDS_HEIGHT_RANGE, "30", "250"), IDC_PD_HEIGHT},
        {"no weight", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_WEIGHT, ""); }, Message(IDS_ENTER_WEIGHT), IDC_PD_WEIGHT},
        {"weight text", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_WEIGHT, "80,5kg"); }, Message(IDS_WEIGHT_NOT_NUMBER), IDC_PD_WEIGHT},
        {"weight 200.06", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_WEIGHT, "200.06"); },
         Message(IDS_WEIGHT_RANGE, "1.0", "200.0"), IDC_PD_WEIGHT},
        {"weight 0.94", [](CDialog&, DialogDriver& d) { d.SetText(IDC_PD_WEIGHT, "0.94"); },
         Message(IDS_WEIGHT_RANGE, "1.0", "200.0"), IDC_PD_WEIGHT},
        {"no sex", [](CDialog& dialog, DialogDriver&) { dialog.CheckDlgButton(IDC_PD_MALE, BST_UNCHECKED); },
         Message(IDS_SELECT_SEX), IDC_PD_FEMALE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        // A new dialog and a new recorder for each row, so nothing is carried over from the row
        // before.
        CDlgPatientData dialog;
        ModalAnswer answer([&](CDialog& d) -> INT_PTR {
            DialogDriver driver(d);
            FillValid(driver);
            c.change(d, driver);
            driver.PressOk();
            // The focus can be checked only here, while the refused dialog is still open.
            EXPECT_TRUE(driver.HasFocus(c.focus));
            return IDCANCEL; // still open: the handler's answer is taken
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Exactly one box, because the checks stop at the first failing field.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.LastText(), c.message);
        // A refused entry leaves no patient behind, even though the other fields were valid.
        EXPECT_EQ(dialog.GetPatient(), nullptr);
    }
}

TEST_F(PatientDialogTest, AcceptedEntryIsNormalised)
{
    MessageBoxRecorder boxes;
    CPatientData patient;
    ModalAnswer answer([](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        FillValid(driver);
        // Both halves of a hyphenated name get their capital letter.
        driver.SetText(IDC_PD_LAST_NAME, "kowalska-nowak");
        driver.SetText(IDC_PD_MONTH, "3"); // a number stands for its month
        // Over the limit as typed, but 200.0 once rounded to a tenth, and therefore accepted.
        driver.SetText(IDC_PD_WEIGHT, "200.04");
        driver.SetCheck(IDC_PD_FEMALE, true);
        driver.PressOk();
        // Pressing OK also replaces the typed "3" by the month's name.
        EXPECT_EQ(driver.Text(IDC_PD_MONTH), GetMonthName(2, 0));
        return IDABORT; // the dialog ended itself
    });
    ASSERT_EQ(patient.New(), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(patient.m_strLastName, "Kowalska-Nowak");
    EXPECT_EQ(patient.m_strFirstName, "Jan");
    EXPECT_EQ(patient.GetPatientCode(), ""); // an empty code is allowed
    // The day and year come from FillValid; the month is the 3 typed above.
    EXPECT_EQ(patient.m_dateOfBirth, COleDateTime(1960, 3, 5, 0, 0, 0));
    EXPECT_EQ(patient.m_nHeight, 180);
    EXPECT_DOUBLE_EQ(patient.m_dWeight, 200.0);
    EXPECT_TRUE(patient.IsFemale());
    EXPECT_TRUE(patient.Valid());
}

TEST_F(PatientDialogTest, GenitiveMonthNameIsAcceptedInPolish)
{
    Resources::SetLanguage(Resources::Polish);
    const CString genitive = LoadListItem(IDS_MONTHS_GENITIVE, 2);
    // An empty text would also parse, to 0, and the failure below would then hide the missing
    // resource.
    ASSERT_FALSE(genitive.IsEmpty());
    // ParseMonth counts from 1 and keeps 0 for "not a month", while the lists of names count from
    // 0. Entry 2 is therefore month 3, and entry 10 below is month 11.
    EXPECT_EQ(CDlgPatientData::ParseMonth(genitive), 3);
    CString upper = genitive;
    // MakeUpper changes the string in place. Case must not matter in the comparison.
    EXPECT_EQ(CDlgPatientData::ParseMonth(upper.MakeUpper()), 3);
    EXPECT_EQ(CDlgPatientData::ParseMonth(GetMonthName(10, 0)), 11);
    EXPECT_EQ(CDlgPatientData::ParseMonth("0"), 0);
    EXPECT_EQ(CDlgPatientData::ParseMonth(""), 0);
}

TEST_F(PatientDialogTest, TypingCompletesAMonthOnlyWhenOneNameFits)
{
    CDlgPatientData dialog;
    ModalAnswer answer([](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        auto* month = static_cast<CComboBox*>(d.GetDlgItem(IDC_PD_MONTH));
        const CString march = GetMonthName(2, 0);
        const CString may = GetMonthName(4, 0);
        // Only when the locale's names of March and May share their first two letters.
        if (march.Left(2) == may.Left(2) && march.Left(3) != may.Left(3)) {
            // In English "M" and "Ma" fit both March and May, so the text stays as typed; "Mar"
            // fits March alone.
            for (int n = 1; n <= 2; ++n) {
                driver.SetText(IDC_PD_MONTH, march.Left(n));
                NotifyEdit(d, IDC_PD_MONTH);
                EXPECT_EQ(driver.Text(IDC_PD_MONTH), march.Left(n)) << "more than one month fits";
            }
        }
        driver.SetText(IDC_PD_MONTH, march.Left(3));
        NotifyEdit(d, IDC_PD_MONTH);
        // In English "Mar" becomes "March", with the two letters from position 3 on selected.
        EXPECT_EQ(driver.Text(IDC_PD_MONTH), march);
        // The untyped rest is selected, so typing on replaces it.
        EXPECT_EQ(month->Combo()->lineEdit()->selectionStart(), 3);
        EXPECT_EQ(month->Combo()->lineEdit()->selectedText().length(), march.GetLength() - 3);
        // A backspace takes the completed rest away and nothing is completed again.
        driver.SetText(IDC_PD_MONTH, march.Left(3));
        // The text is the same "Mar" that was completed a moment ago. The difference is what stood
        // there before: coming from the longer "March" it counts as deleting, and completing again
        // would make a backspace useless.
        NotifyEdit(d, IDC_PD_MONTH);
        EXPECT_EQ(driver.Text(IDC_PD_MONTH), march.Left(3));
        // Digits only in the day and year fields.
        driver.SetText(IDC_PD_DAY, "a7");
        // Characters other than digits are dropped as they are typed, so "a7" leaves "7".
        NotifyEdit(d, IDC_PD_DAY);
        EXPECT_EQ(driver.Text(IDC_PD_DAY), "7");
        return IDCANCEL;
    });
    dialog.DoModal();
}

TEST_F(PatientDialogTest, EditShowsTheRecordEnablesByMaskAndReportsChanges)
{
    CPatientData record = Stored();
    ModalAnswer answer([](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        EXPECT_EQ(driver.Text(IDC_PD_LAST_NAME), "Nowak");
        EXPECT_EQ(driver.Text(IDC_PD_PATIENT_CODE), "A1");
        EXPECT_EQ(driver.Text(IDC_PD_DAY), "14");
        EXPECT_EQ(driver.Text(IDC_PD_MONTH), GetMonthName(1, 0));
        EXPECT_EQ(driver.Text(IDC_PD_YEAR), "1970");
        EXPECT_EQ(driver.Text(IDC_PD_HEIGHT), "165");
        EXPECT_EQ(driver.Text(IDC_PD_WEIGHT), "60.5");
        EXPECT_EQ(driver.Check(IDC_PD_FEMALE), UINT(BST_CHECKED));
        // The key fields are disabled in this call, and the dialog opens with the focus on OK.
        EXPECT_TRUE(driver.HasFocus(IDOK));
        for (int id : {IDC_PD_LAST_NAME, IDC_PD_FIRST_NAME, IDC_PD_PATIENT_CODE, IDC_PD_DAY, IDC_PD_MONTH,
                       IDC_PD_YEAR, IDC_PD_FEMALE, IDC_PD_MALE})
            EXPECT_FALSE(driver.IsEnabled(id)) << id;
        EXPECT_TRUE(driver.IsEnabled(IDC_PD_HEIGHT));
        EXPECT_TRUE(driver.IsEnabled(IDC_PD_WEIGHT));
        driver.SetText(IDC_PD_WEIGHT, "61");
        driver.PressOk();
        return IDABORT;
    });
    int result = 0;
    // Two bits are set in 0x30, for height and weight, the two fields found enabled above. The
    // return value tells whether the record changed, and result tells how the dialog was closed.
    EXPECT_EQ(record.Edit(0x30, &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_DOUBLE_EQ(record.m_dWeight, 61.0);
    // The ID and the identifier are not shown in the dialog, so they must come through the edit
    // unchanged.
    EXPECT_EQ(record.m_lPatientID, 42); // not the dialog's business
    EXPECT_EQ(record.m_strIdentifier, "ID-7");
}

TEST_F(PatientDialogTest, EditWithoutChangeOrCancelledChangesNothing)
{
    for (int press : {IDOK, IDCANCEL}) {
        CPatientData record = Stored();
        ModalAnswer answer([&](CDialog& d) -> INT_PTR {
            DialogDriver driver(d);
            // The cancelled pass enters a new height first, so that there is something to discard.
            // The OK pass confirms the record as it stands.
            if (press == IDCANCEL)
                driver.SetText(IDC_PD_HEIGHT, "170");
            driver.Command(press);
            return IDABORT;
        });
        int result = 0;
        // Both passes return 0, since nothing changed. Only result tells them apart: 1 after OK, 2
        // after Cancel.
        EXPECT_EQ(record.Edit(0xFF, &result), 0);
        EXPECT_EQ(result, press == IDOK ? 1 : 2);
        EXPECT_FALSE(record.Differ(Stored()));
    }
}

TEST_F(PatientDialogTest, WeightSpinStepsByATenthWithinItsRange)
{
    CDlgPatientData dialog;
    ModalAnswer answer([](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        // Sends the notification a spin control sends before it moves. A nonzero answer tells the
        // control not to move by itself, as the dialog has already changed the text.
        auto step = [&](int delta) {
            NMUPDOWN nm;
            nm.hdr.hwndFrom = d.GetDlgItem(IDC_PD_WEIGHT_SPIN)->m_hWnd;
            nm.hdr.idFrom = IDC_PD_WEIGHT_SPIN;
            nm.hdr.code = UDN_DELTAPOS;
            nm.iDelta = delta;
            return d.SendMessage(WM_NOTIFY, IDC_PD_WEIGHT_SPIN, reinterpret_cast<LPARAM>(&nm));
        };
        driver.SetText(IDC_PD_WEIGHT, "70");
        EXPECT_NE(step(1), 0) << "the spin keeps no position of its own";
        EXPECT_EQ(driver.Text(IDC_PD_WEIGHT), "70.1");
        // Two steps down lead from 70.1 over 70.0 to 69.9.
        step(-1);
        step(-1);
        EXPECT_EQ(driver.Text(IDC_PD_WEIGHT), "69.9");
        // A full step would give 200.05, beyond the limit of 200, so the text ends at the limit.
        driver.SetText(IDC_PD_WEIGHT, "199.95");
        step(1);
        EXPECT_EQ(driver.Text(IDC_PD_WEIGHT), "200.0");
        return IDCANCEL;
    });
    dialog.DoModal();
}

TEST(PatientRecordMessages, AgeOutsideTheRangeIsToldWhenAsked)
{
    CPatientData p;
    p.m_strFirstName = "Jan";
    p.m_strLastName = "Kowalski";
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Born on 1 January thirty years ago, the patient is exactly 30 on whatever day of the year
    // the test runs.
    p.m_dateOfBirth.SetDate(now.GetYear() - 30, 1, 1);
    EnsureQtApplication(); // the box beeps
    MessageBoxRecorder boxes;
    // Without the third argument set, the refusal is reported by the return value alone.
    EXPECT_EQ(p.AgeWithinRange(0, 18, false), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(p.AgeWithinRange(0, 18, true), 0);
    EXPECT_EQ(p.AgeWithinRange(40, 60, true), 0);
    // The upper bound belongs to the range, so 30 fits 18 to 30 and no third box appears.
    EXPECT_EQ(p.AgeWithinRange(18, 30, true), 1);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    // A range starting at 0 is worded as an upper age limit, others as an age group. The literal
    // texts need English as the current language.
    EXPECT_EQ(boxes.Boxes()[0].text, "Only people under the age of 18 can be exposed to this test.");
    EXPECT_EQ(boxes.Boxes()[1].text, "Only people in the 40-60 age group can be exposed to this test.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Jan Kowalski");
}

TEST(PatientRecordMessages, ExtractPatientFromFileReportsOnlyWhenAsked)
{
    TempDir dir;
    const std::string garbage = dir.file("garbage.vmr");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(garbage, std::ios::binary) << "not an archive at all";
    const std::string missing = dir.file("missing.vmr");
    EnsureQtApplication();
    for (int show : {0, 1}) {
        // One recorder for each pass, so the second pass counts its boxes from zero.
        MessageBoxRecorder boxes;
        EXPECT_EQ(ExtractPatientFromFile(missing.c_str(), show, 0, 2), nullptr);
        EXPECT_EQ(ExtractPatientFromFile(garbage.c_str(), show, 0, 2), nullptr);
        if (!show) {
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        // One box for each failed call, in the order of the calls: the missing file first, then
        // the garbage. For the missing file the test asks merely that there is a text.
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_FALSE(boxes.Boxes()[0].text.IsEmpty());
        EXPECT_EQ(boxes.Boxes()[1].text, "Unexpected file format.");
    }
}

} // namespace
