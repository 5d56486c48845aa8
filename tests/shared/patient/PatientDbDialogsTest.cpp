// The patient list and the patient tests dialogs on a real database file, driven headless.
#include "patient/DlgPatientList.h"
#include "patient/DlgPatientTests.h"
#include "patient/KelmDatabase.h"
#include "patient/PatientData.h"

#include "ModalAnswer.h"

#include "core/MemFile.h"
#include "parameters/TestInfo.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "ui/ControlMessages.h"
#include "ui/ListBox.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"
#include "utilities/StringList.h"

#include "../../../resources/Tolmar/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Only the names and the year differ between patients; the birthday is 1 June for each, which is
// where the "-06-01" in the expected lists comes from.
CPatientData Patient(const char* last, const char* first, int year)
{
    CPatientData p;
    p.m_strLastName = last;
    p.m_strFirstName = first;
    p.m_dateOfBirth.SetDate(year, 6, 1);
    p.m_nHeight = 170;
    p.m_dWeight = 70.0;
    return p;
}

// A row's text is a list of items, some of which are looked up by the tests and need not be
// visible, such as the ID. The result follows the current order of the rows, so it also shows how
// the list is sorted.
std::vector<CString> Items(CDialog& d, int item)
{
    auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_PL_LIST));
    std::vector<CString> items;
    for (int i = 0; i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        items.push_back(GetListItem(text, item));
    }
    return items;
}

// Sends the notification that the header control would send for a click. SendMessage returns after
// the dialog has handled it, so the new order can be read at once.
void ClickColumn(CDialog& d, int column)
{
    NMLISTVIEW nm;
    nm.hdr.hwndFrom = d.GetDlgItem(IDC_PL_HEADER)->m_hWnd;
    nm.hdr.idFrom = IDC_PL_HEADER;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iSubItem = column;
    d.SendMessage(WM_NOTIFY, IDC_PL_HEADER, reinterpret_cast<LPARAM>(&nm));
}

// Opens a new database file for each test and stores three patients. Mind the two numberings:
// m_ids follows the order of saving (0 Nowak, 1 Kowalski, 2 Adamski), while the list opens sorted
// by last name (0 Adamski, 1 Kowalski, 2 Nowak). Only Kowalski has the same index in both.
class PatientDbDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        ASSERT_TRUE(m_db.Open(m_dir.file("patients.mdb").c_str()));
        for (CPatientData p : {Patient("Nowak", "Anna", 1970), Patient("Kowalski", "Jan", 1960),
                               Patient("Adamski", "Zenon", 1980)}) {
            ASSERT_EQ(m_db.SavePatient(&p), kdbDone);
            // SavePatient writes the new ID into the record passed to it, here the loop's own
            // copy.
            m_ids.push_back(p.m_lPatientID);
        }
    }

    // Stores a test of 'kind' on day 'day' of January 2004 for patient 'index'.
    long AddTest(int index, const char* kind, int day)
    {
        // The names and birth years must repeat those of SetUp. No ID is set, so the database
        // finds the patient by these key fields, and the query below then expects the test under
        // m_ids[index].
        CPatientData p = Patient(index == 0 ? "Nowak" : index == 1 ? "Kowalski" : "Adamski",
                                 index == 0 ? "Anna" : index == 1 ? "Jan" : "Zenon",
                                 index == 0 ? 1970 : index == 1 ? 1960 : 1980);
        auto* info = new CTestInfo;
        info->m_strTestKind = kind;
        info->m_testDate = COleDateTime(2004, 1, day, 10, 0, 0);
        p.SetTestInfo(info);
        CMemFile file;
        const BYTE bytes[3] = {1, 2, 3};
        file.Write(bytes, 3);
        EXPECT_EQ(m_db.SaveTest(&p, &file), kdbDone);
        // The new test's ID is not handed back by SaveTest here, so it is looked up by patient,
        // kind and date. A result other than exactly one match gives -1, so a test should not
        // store the same kind twice on one day for one patient.
        CKelmTestInfo filter;
        filter.m_lPatientID = m_ids[size_t(index)];
        filter.m_strTestKind = kind;
        filter.m_date = info->m_testDate;
        CKelmTestInfo* list = nullptr;
        long count = 0;
        EXPECT_EQ(m_db.GetTestInfo(filter, list, count), kdbDone);
        const long id = count == 1 ? list[0].m_lTestID : -1;
        // GetTestInfo allocates the array and the caller frees it.
        delete[] list;
        return id;
    }

    long CountTests(long patientId)
    {
        // Kind and date keep their defaults, so the patient is the one condition set and the tests
        // of different kinds are counted together.
        CKelmTestInfo filter;
        filter.m_lPatientID = patientId;
        CKelmTestInfo* list = nullptr;
        long count = 0;
        m_db.GetTestInfo(filter, list, count);
        delete[] list;
        return count;
    }

    // Members are destroyed in reverse order, so the database object goes before the folder its
    // file lies in. Keep this order.
    TempDir m_dir;
    CKelmDatabase m_db;
    std::vector<long> m_ids;
    CString m_newName; // the last name that the patient data dialog enters
};

TEST_F(PatientDbDialogTest, ListIsSortedByTheClickedColumnAndSearchedInIt)
{
    long chosen = 0;
    // The handler runs while the dialog is open, from inside ListPatients below. Its checks
    // therefore come before the ones after that call.
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        EXPECT_EQ(Items(d, CDlgPatientList::ItemLastName), (std::vector<CString>{"Adamski", "Kowalski", "Nowak"}));
        EXPECT_FALSE(driver.IsEnabled(IDC_PL_SELECT)) << "nothing selected yet";
        // The search ignores case: "kow" finds Kowalski. "zz" sorts behind the last name in the
        // list and finds no row, which clears the selection and disables the buttons that need
        // one.
        driver.SetText(IDC_PL_SEARCH, "kow");
        EXPECT_EQ(driver.Selection(IDC_PL_LIST), 1);
        EXPECT_TRUE(driver.IsEnabled(IDC_PL_SELECT));
        driver.SetText(IDC_PL_SEARCH, "zz");
        EXPECT_EQ(driver.Selection(IDC_PL_LIST), -1);
        for (int id : {IDC_PL_EDIT, IDC_PL_DELETE, IDC_PL_SELECT, IDC_PL_TESTS})
            EXPECT_FALSE(driver.IsEnabled(id)) << id;

        ClickColumn(d, 1); // first name
        EXPECT_EQ(Items(d, CDlgPatientList::ItemFirstName), (std::vector<CString>{"Anna", "Jan", "Zenon"}));
        ClickColumn(d, 2); // birth date
        EXPECT_EQ(Items(d, CDlgPatientList::ItemBirthDate),
                  (std::vector<CString>{"1960-06-01", "1970-06-01", "1980-06-01"}));
        // No birth date begins with 1965, yet a row is selected: the next later one, 1970-06-01 in
        // row 1.
        driver.SetText(IDC_PL_SEARCH, "1965");
        EXPECT_EQ(driver.Selection(IDC_PL_LIST), 1);
        // By birth date the order is Kowalski, Nowak, Adamski, so row 2 is Adamski, whose ID is
        // m_ids[2].
        driver.Select(IDC_PL_LIST, 2);
        EXPECT_EQ(driver.Text(IDC_PL_SEARCH), "1980-06-01") << "the selection shows its sort text";
        driver.Click(IDC_PL_SELECT);
        // The click on Select has already ended the dialog, so this value is not the one that
        // counts; ListPatients reports kdbPatientChosen.
        return IDABORT;
    });
    EXPECT_EQ(m_db.ListPatients(&chosen, nullptr), kdbPatientChosen);
    EXPECT_EQ(chosen, m_ids[2]);
}

TEST_F(PatientDbDialogTest, StartPatientIsSelectedAndCloseChoosesNothing)
{
    // The start patient is described by its key fields and has no ID. Nowak is the last of the
    // three by name, hence row 2.
    CPatientData start = Patient("Nowak", "Anna", 1970);
    // A recognisable value that must survive, because closing the list without a choice does not
    // write to it.
    long chosen = -5;
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        EXPECT_EQ(driver.Selection(IDC_PL_LIST), 2);
        driver.PressCancel();
        return IDABORT;
    });
    EXPECT_EQ(m_db.ListPatients(&chosen, &start), kdbDone);
    EXPECT_EQ(chosen, -5);
}

TEST_F(PatientDbDialogTest, NewPatientGoesToTheEndUntilTheNextLoad)
{
    MessageBoxRecorder boxes;
    // The handler is entered a second time from within itself: clicking New opens the patient data
    // dialog, which comes here too. The template ID tells the two apart, and m_newName carries the
    // name from the outer call to the inner one.
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        if (d.GetTemplateId() == IDD_PATIENT_DATA) {
            driver.SetText(IDC_PD_LAST_NAME, m_newName);
            driver.SetText(IDC_PD_FIRST_NAME, "Ewa");
            driver.SetText(IDC_PD_DAY, "1");
            // Nowak gets 1 June 1970, the birth date of a patient stored further down, to provoke
            // a duplicate. Baran gets 1 February 1990, which is new.
            driver.SetText(IDC_PD_MONTH, m_newName == "Nowak" ? "6" : "2");
            driver.SetText(IDC_PD_YEAR, m_newName == "Nowak" ? "1970" : "1990");
            driver.SetText(IDC_PD_HEIGHT, "160");
            driver.SetText(IDC_PD_WEIGHT, "55");
            driver.SetCheck(IDC_PD_FEMALE, true);
            driver.PressOk();
            return IDABORT;
        }
        m_newName = "Baran";
        driver.Click(IDC_PL_NEW);
        EXPECT_EQ(Items(d, CDlgPatientList::ItemLastName),
                  (std::vector<CString>{"Adamski", "Kowalski", "Nowak", "Baran"}));
        EXPECT_EQ(driver.Selection(IDC_PL_LIST), 3);
        // The added row stands outside the sort order, so the search is off until the list has
        // been loaded again.
        EXPECT_FALSE(driver.IsEnabled(IDC_PL_SEARCH));
        ClickColumn(d, 0); // already first, but the list needs a load
        EXPECT_EQ(Items(d, CDlgPatientList::ItemLastName),
                  (std::vector<CString>{"Adamski", "Baran", "Kowalski", "Nowak"}));
        EXPECT_EQ(driver.Selection(IDC_PL_LIST), 1) << "the selection stays with its patient";
        EXPECT_TRUE(driver.IsEnabled(IDC_PL_SEARCH));

        // Anna Nowak, born 1 June 1970, is there already (a female with the same key).
        CPatientData anna = Patient("Nowak", "Ewa", 1970);
        anna.SetFemale(1);
        // Saved straight to the database, behind the open dialog. Sorting by another column and
        // back brings the list up to date before the duplicate is entered.
        EXPECT_EQ(m_db.SavePatient(&anna), kdbDone);
        ClickColumn(d, 1);
        ClickColumn(d, 0);
        m_newName = "Nowak";
        driver.Click(IDC_PL_NEW);
        EXPECT_EQ(boxes.LastText(), LoadStringA(IDS_PATIENT_EXISTS));
        CString annaId;
        annaId.Format("%ld", anna.m_lPatientID);
        // The duplicate is refused and the selection goes to the patient already stored. Two rows
        // now have the last name Nowak, so the check goes by ID.
        const int selected = driver.Selection(IDC_PL_LIST);
        EXPECT_GE(selected, 0);
        // An ASSERT macro can't be used in a function that returns a value, so this condition
        // keeps -1 from being used as an index.
        if (selected >= 0) {
            EXPECT_EQ(Items(d, CDlgPatientList::ItemID)[size_t(selected)], annaId);
        }
        driver.PressCancel();
        return IDABORT;
    });
    long chosen = 0;
    EXPECT_EQ(m_db.ListPatients(&chosen, nullptr), kdbDone);
}

TEST_F(PatientDbDialogTest, EditChangesBodyFieldsAndDeleteAsksFirst)
{
    MessageBoxRecorder boxes;
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        if (d.GetTemplateId() == IDD_PATIENT_DATA) {
            EXPECT_FALSE(driver.IsEnabled(IDC_PD_LAST_NAME)) << "the key fields stay as they are";
            driver.SetText(IDC_PD_HEIGHT, "181");
            driver.PressOk();
            return IDABORT;
        }
        driver.Select(IDC_PL_LIST, 1); // Kowalski
        driver.Click(IDC_PL_EDIT);
        EXPECT_EQ(driver.Selection(IDC_PL_LIST), 1);
        // Read from the database again, which shows that the edit was stored and not merely
        // displayed.
        CPatientData kowalski;
        EXPECT_EQ(m_db.GetPatient(m_ids[1], &kowalski), kdbDone);
        EXPECT_EQ(kowalski.m_nHeight, 181);

        boxes.Answer(IDCANCEL);
        driver.Click(IDC_PL_DELETE);
        EXPECT_EQ(boxes.LastText(), LoadStringA(IDS_CONFIRM_DELETE_PATIENT));
        // Cancel is the default button, so a hasty Enter does not delete a patient.
        EXPECT_EQ(boxes.Boxes().back().type & MB_DEFMASK, MB_DEFBUTTON2);
        EXPECT_EQ(Items(d, 0).size(), 3u);
        boxes.Answer(IDOK);
        driver.Click(IDC_PL_DELETE);
        EXPECT_EQ(Items(d, CDlgPatientList::ItemLastName), (std::vector<CString>{"Adamski", "Nowak"}));
        driver.PressCancel();
        return IDABORT;
    });
    long chosen = 0;
    EXPECT_EQ(m_db.RegisterTestKind("Torvi_Online", "Vamber"), kdbDone);
    // The handler above does not run before ListPatients is called, so this test is in the
    // database when Kowalski gets deleted.
    AddTest(1, "Torvi_Online", 5);
    // Without a test to begin with, the count of 0 at the end would prove nothing.
    ASSERT_EQ(CountTests(m_ids[1]), 1);
    EXPECT_EQ(m_db.ListPatients(&chosen, nullptr), kdbDone);
    CPatientData edited;
    EXPECT_EQ(m_db.GetPatient(m_ids[0], &edited), kdbDone);
    EXPECT_EQ(edited.m_nHeight, 170) << "another patient is untouched";
    CPatientData gone;
    EXPECT_EQ(m_db.GetPatient(m_ids[1], &gone), kdbNotFound);
    EXPECT_EQ(CountTests(m_ids[1]), 0) << "the tests go with their patient";
}

TEST_F(PatientDbDialogTest, FailedLoadIsOfferedAgainAndCancelEndsTheDialog)
{
    MessageBoxRecorder boxes;
    m_db.Close(); // every operation now fails
    // Answers are used in the order given: the first failure is retried, the second one cancelled.
    // That makes exactly two boxes.
    boxes.Answer(IDRETRY);
    boxes.Answer(IDCANCEL);
    // The dialog is run directly here, so that its own result of -1 can be seen.
    CDlgPatientList dialog(&m_db, nullptr);
    EXPECT_EQ(dialog.DoModal(), -1);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.LastText(), LoadStringA(IDS_DATABASE_FAILED));
    EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_RETRYCANCEL);
}

TEST_F(PatientDbDialogTest, TestsDialogListsKindsAndDeletesTestsAndKinds)
{
    ASSERT_EQ(m_db.RegisterTestKind("Torvi_Online", "Vamber"), kdbDone);
    ASSERT_EQ(m_db.RegisterTestKind("Spiro", "Spiro"), kdbDone);
    ASSERT_EQ(m_db.RegisterTestKind("Empty", "Spiro"), kdbDone);
    // Kowalski gets two tests of one kind and one of another. Nowak's Spiro test shares a kind
    // with his, to show that the dialog keeps to a single patient.
    AddTest(1, "Torvi_Online", 3);
    AddTest(1, "Torvi_Online", 4);
    const long spiro = AddTest(1, "Spiro", 5);
    const long other = AddTest(0, "Spiro", 6); // another patient's test stays
    MessageBoxRecorder boxes;
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        if (d.GetTemplateId() == IDD_PATIENT_LIST) {
            driver.Select(IDC_PL_LIST, 1); // Kowalski
            driver.Click(IDC_PL_TESTS);
            driver.PressCancel();
            return IDABORT;
        }
        CString title;
        d.GetWindowText(title);
        EXPECT_NE(title.Find("  -  Jan Kowalski"), -1) << title.GetString();
        auto* kinds = static_cast<CListBox*>(d.GetDlgItem(IDC_PT_KINDS));
        auto* dates = static_cast<CListBox*>(d.GetDlgItem(IDC_PT_DATES));
        EXPECT_EQ(kinds->GetCount(), 2) << "a kind without tests is not listed";
        // The first kind is selected on opening and its two dates are listed, but no date is
        // selected, so a single test can't be deleted yet.
        EXPECT_EQ(driver.Selection(IDC_PT_KINDS), 0);
        EXPECT_EQ(dates->GetCount(), 2);
        EXPECT_FALSE(driver.IsEnabled(IDC_PT_DELETE_TEST));
        driver.Select(IDC_PT_DATES, 0);
        EXPECT_TRUE(driver.IsEnabled(IDC_PT_DELETE_TEST));
        // Deletes without asking: the recorder is still empty at the end of the test.
        driver.Click(IDC_PT_DELETE_TEST);
        EXPECT_EQ(dates->GetCount(), 1);
        // Takes the remaining Torvi_Online test along with the kind. The list moves on to Spiro
        // and shows one date, Kowalski's, not two.
        driver.Click(IDC_PT_DELETE_KIND);
        EXPECT_EQ(kinds->GetCount(), 1);
        CString kind;
        kinds->GetText(0, kind);
        EXPECT_EQ(kind, "Spiro");
        EXPECT_EQ(dates->GetCount(), 1) << "the next kind is shown";
        driver.PressCancel();
        return IDABORT;
    });
    long chosen = 0;
    m_db.ListPatients(&chosen, nullptr);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText().GetString();
    // Three tests less one deleted singly and one deleted with its kind.
    EXPECT_EQ(CountTests(m_ids[1]), 1);
    CMemFile file;
    EXPECT_EQ(m_db.GetTest(spiro, &file), kdbDone);
    EXPECT_EQ(m_db.GetTest(other, &file), kdbDone);
}

TEST_F(PatientDbDialogTest, TestsDialogWithoutTestsSaysSoAndCloses)
{
    ASSERT_EQ(m_db.RegisterTestKind("Spiro", "Spiro"), kdbDone);
    MessageBoxRecorder boxes;
    // The kinds are passed as one text separated by line feeds. "None" is not a registered kind.
    CDlgPatientTests dialog(&m_db, "Jan Kowalski", m_ids[1], "Spiro\nNone", nullptr);
    // Answers with IDOK if the dialog should ever open, so the IDCANCEL expected below can come
    // only from the dialog closing itself.
    ModalAnswer answer([](CDialog&) -> INT_PTR { return IDOK; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes.LastText(), LoadStringA(IDS_NO_PATIENT_TESTS));
}

} // namespace

TEST_F(PatientDbDialogTest, ResizingHoldsTheListBetweenItsBoundsInWholeLines)
{
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        // Gives a control's place in client coordinates, so positions can be compared wherever the
        // dialog stands on the screen.
        auto placed = [&](int id) {
            CRect r;
            d.GetDlgItem(id)->GetWindowRect(&r);
            d.ScreenToClient(&r);
            return r;
        };
        auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_PL_LIST));
        const int line = list->GetItemHeight(0);
        // The rectangle merely carries two heights through the conversion: after MapDialogRect,
        // top is the smallest and bottom the largest list height in pixels for the dialog's font.
        CRect bounds(0, 220, 0, 450); // dialog units
        d.MapDialogRect(&bounds);
        CRect listWindow, listClient;
        list->GetWindowRect(&listWindow);
        list->GetClientRect(&listClient);
        // The frame around the list's client area. It has to be taken off before a height can be
        // tested for whole lines.
        const int border = listWindow.Height() - listClient.Height();
        const CRect list0 = placed(IDC_PL_LIST), close0 = placed(IDCANCEL), search0 = placed(IDC_PL_SEARCH),
                    label0 = placed(IDC_PL_SEARCH_LABEL), new0 = placed(IDC_PL_NEW);
        CRect client0, window0;
        d.GetClientRect(&client0);
        d.GetWindowRect(&window0);
        // The height that is not the list's. It stays constant, so the list should be the client
        // height less this value.
        const int offset = client0.Height() - list0.Height();

        struct Case {
            int clientHeight;
            const char* what;
        };
        // Four lines and a third should round down to four, two lines and two thirds up to three.
        // The other two heights lie far outside the bounds on either side.
        const Case cases[] = {
            {client0.Height() + 4 * line + line / 3, "taller: whole lines added"},
            {client0.Height() + 100000, "far too tall: held at the upper bound"},
            {40, "far too small: held at the lower bound"},
            {client0.Height() + 2 * line + 2 * line / 3, "rounded to the nearest whole line"},
        };
        for (const Case& c : cases) {
            d.MoveWindow(window0.left, window0.top, client0.Width(), c.clientHeight);
            CRect client;
            // Read back instead of using the requested height, because the dialog limits its own
            // size to what the list's bounds allow.
            d.GetClientRect(&client);
            const CRect now = placed(IDC_PL_LIST);
            EXPECT_GE(now.Height(), bounds.top) << c.what;
            EXPECT_LE(now.Height(), bounds.bottom) << c.what;
            EXPECT_EQ((now.Height() - border) % line, 0) << c.what;
            // Rounding to the nearest line leaves a difference of at most half a line; the extra
            // pixel covers the integer division.
            EXPECT_LE(std::abs(now.Height() - (client.Height() - offset)), line / 2 + 1)
                << c.what << ": the dialog's size follows the list's bounds";
            EXPECT_EQ(now.top, list0.top) << c.what;
            // The controls below the list move down by as much as it grows. Each case begins at
            // the size the previous one left, so comparisons are with the positions recorded at
            // the start.
            const int shift = now.Height() - list0.Height();
            EXPECT_EQ(placed(IDCANCEL).top, close0.top + shift) << c.what;
            EXPECT_EQ(placed(IDC_PL_SEARCH).top, search0.top + shift) << c.what;
            EXPECT_EQ(placed(IDC_PL_SEARCH_LABEL).top, label0.top + shift) << c.what;
            EXPECT_EQ(placed(IDC_PL_NEW), new0) << c.what << ": the command buttons stay";
        }
        EXPECT_GT(placed(IDC_PL_LIST).Height(), 0);
        d.MoveWindow(window0.left, window0.top, client0.Width(), client0.Height() + 100000);
        // The bound need not be a multiple of the line height, so the list may stop short of it,
        // but by less than one line.
        EXPECT_GT(placed(IDC_PL_LIST).Height(), bounds.bottom - line) << "the upper bound is reached";
        d.MoveWindow(window0.left, window0.top, client0.Width(), 40);
        EXPECT_LT(placed(IDC_PL_LIST).Height(), bounds.top + line) << "the lower bound is reached";
        DialogDriver(d).PressCancel();
        return IDABORT;
    });
    long chosen = 0;
    EXPECT_EQ(m_db.ListPatients(&chosen, nullptr), kdbDone);
}
