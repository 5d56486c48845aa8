// The patient search dialog over an index in memory: the filters and the chosen entry.
#include "ModalAnswer.h"
#include "ResultsTree.h"

#include "patient/DirInfoArray.h"
#include "patient/DlgPatientSearch.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "ui/MessageBox.h"
#include "ui/ProgressCtrl.h"
#include "ui/WinMessages.h"
#include "utilities/StringList.h"

#include "../../../resources/Tolmar/resource.h"

#include <gtest/gtest.h>

namespace {

// Both tests work the modal dialog from inside a ModalAnswer callback, since the test body itself
// waits in DoModal until the dialog closes. The callback types, clicks and reads the grid, then
// presses OK; after DoModal returns, the test looks at the entry the dialog kept. The first test
// fills its index by hand and follows the filters, the second builds it from folders on drive C:
// and follows the mouse and a rebuild. The index is declared before the dialog, so it outlives it.
TEST(PatientSearchDialog, FiltersNarrowTheGridAndSetTakesTheCurrentRow)
{
    EnsureQtApplication();
    CDirInfoArray index;
    // Dates are year, month, day. The last two share day 9 and year 1971, so just the month, 7 or
    // 3, can tell them apart later.
    const COleDateTime born[3] = {COleDateTime(1960, 7, 5, 0, 0, 0), COleDateTime(1971, 7, 9, 0, 0, 0),
                                  COleDateTime(1971, 3, 9, 0, 0, 0)};
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Nowak\\", "Anna", "Nowak", &born[0], 1));
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Kowal\\", "Jan", "Kowal", &born[1], 1));
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Kowalski\\", "Adam", "Kowalski", &born[2], 1));
    CDlgPatientSearch dialog;
    dialog.SetPatientList(&index);
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        CMSFlexGrid& grid = dialog.GetGrid();
        // The header is row 0 and counts as a row: three entries make 4.
        EXPECT_EQ(grid.GetRows(), 4);
        EXPECT_EQ(grid.GetTextMatrix(0, 1), "Last name");
        EXPECT_TRUE(driver.HasFocus(IDC_PS_LAST_NAME));
        driver.SetText(IDC_PS_LAST_NAME, "KOW");
        EXPECT_EQ(grid.GetRows(), 3);
        // Two people are born in month 7 but nobody on day 7, so a filter that mixed up day and
        // month would leave Kowal in the grid.
        driver.SetText(IDC_PS_DAY, "007");
        EXPECT_EQ(driver.Text(IDC_PS_DAY), "7") << "leading zeros go";
        EXPECT_EQ(grid.GetRows(), 1);
        EXPECT_FALSE(driver.IsEnabled(IDOK)) << "nothing to set";
        driver.SetText(IDC_PS_DAY, "32");
        EXPECT_EQ(driver.Text(IDC_PS_DAY), "7") << "out of range brings the previous text back";
        driver.SetText(IDC_PS_DAY, "0");
        EXPECT_EQ(grid.GetRows(), 3) << "0 clears the day filter";
        driver.SetText(IDC_PS_YEAR, "197");
        EXPECT_EQ(grid.GetRows(), 3) << "a year filters only when whole";
        driver.SetText(IDC_PS_YEAR, "1971");
        driver.SetText(IDC_PS_MONTH, "3");
        EXPECT_EQ(grid.GetRows(), 2);
        EXPECT_EQ(grid.GetTextMatrix(1, 1), "Kowalski");
        EXPECT_EQ(grid.GetTextMatrix(1, 3), "09-03-1971");
        CString title;
        d.GetWindowText(title);
        EXPECT_EQ(title, "Patient search, (1 of 3)");
        driver.PressOk();
        // DoModal is expected to give IDOK, so the OK press must decide the result, not this
        // IDABORT.
        return IDABORT;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(dialog.GetSelectedInfo(), nullptr);
    EXPECT_EQ(dialog.GetSelectedInfo()->m_strFolder, "C:\\R\\Kowalski\\");
}


// The grid's window in the dialog: in the template's frame, chosen with the mouse; "Rebuild list"
// asks first, then reads the results folder with the dialog's progress bar moving.
TEST(PatientSearchDialog, GridWindowTakesTheMouseAndRebuildingDrivesTheDialogsBar)
{
    EnsureQtApplication();
    const CString results = "C:\\Kelm\\Search Results\\";
    TestFolders folders(results, ".search");
    WriteTestFile("Nowak Jan, 1960-01-02", "Torvi_Online", "t.vmr", "Nowak", "Jan", 1960, results);
    WriteTestFile("Adamska Ewa, 1970-01-02", "Torvi_Online", "t.vmr", "Adamska", "Ewa", 1970, results);
    CDirInfoArray index(&folders);
    index.BuildIndex();
    ASSERT_EQ(index.GetDirInfoSize(), 2);
    // Written after BuildIndex, so the index still holds two entries until the dialog rebuilds it.
    WriteTestFile("Bak Ola, 1980-01-02", "Torvi_Online", "t.vmr", "Bak", "Ola", 1980, results);

    MessageBoxRecorder boxes;
    CDlgPatientSearch dialog;
    dialog.SetPatientList(&index);
    std::vector<int> seen;
    ModalAnswer answer([&](CDialog& d) -> INT_PTR {
        DialogDriver driver(d);
        CMSFlexGrid& grid = dialog.GetGrid();
        EXPECT_EQ(d.GetDlgItem(IDC_PS_GRID), &grid) << "the grid took the frame's id";
        EXPECT_TRUE(driver.IsVisible(IDC_PS_GRID));
        // The frame is in dialog units and the window rectangle in screen pixels; both are brought
        // to client pixels before they are compared.
        CRect frame(7, 58, 7 + 316, 58 + 140), placed;
        d.MapDialogRect(&frame);
        grid.GetWindowRect(&placed);
        d.ScreenToClient(&placed);
        EXPECT_EQ(placed, frame);
        EXPECT_TRUE(grid.GetScrollTrack());
        EXPECT_EQ(grid.GetSelectionMode(), flexSelectionByRow);
        EXPECT_EQ(grid.GetRows(), 3);

        // Rows are 16 pixels high under a header row of the same height; the second data row.
        grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 40));
        grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 40));
        // Height 40 / 16 gives row 2, as the header is row 0.
        EXPECT_EQ(grid.GetRow(), 2);

        auto* bar = static_cast<CProgressCtrl*>(d.GetDlgItem(IDC_PS_PROGRESS));
        // The hook runs before a folder's files are looked at, so it records the bar as the
        // preceding folder left it.
        folders.onFolder = [&] { seen.push_back(bar->GetPos()); };
        // The answer is set before the click because the question comes up during it.
        boxes.Answer(IDCANCEL);
        driver.Click(IDC_PS_REBUILD);
        EXPECT_EQ(boxes.LastText(), LoadStringA(IDS_REBUILD_INDEX_QUESTION));
        EXPECT_EQ(boxes.Boxes().back().type & MB_TYPEMASK, UINT(MB_OKCANCEL));
        EXPECT_TRUE(seen.empty()) << "cancelled: nothing read";
        EXPECT_EQ(grid.GetRows(), 3);

        boxes.Answer(IDOK);
        driver.Click(IDC_PS_REBUILD);
        EXPECT_EQ(grid.GetRows(), 4) << "the new folder is in";
        // With three folders the steps are 100/3 = 33 and 200/3 = 66; the first folder still finds
        // the bar at 100.
        EXPECT_EQ(seen, (std::vector<int>{100, 33, 66})) << "the index moves the dialog's bar";
        // The hook holds a pointer to the dialog's bar and the index is rebuilt once more after
        // the dialog has closed, so it must be dropped here.
        folders.onFolder = nullptr;
        EXPECT_EQ(bar->GetPos(), 100);
        grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 56));
        grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 56));
        // 56 / 16 gives row 3, the last of Adamska, Bak and Nowak.
        EXPECT_EQ(grid.GetRow(), 3);
        driver.PressOk();
        return IDABORT;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(dialog.GetSelectedInfo(), nullptr);
    EXPECT_EQ(dialog.GetSelectedInfo()->m_strFolder, results + "Nowak Jan, 1960-01-02\\") << "rows by folder name";
    // The dialog's bar is gone; the index no longer points at it.
    index.SortBy(2);
    index.RebuildIndex();
    // Still 3: a rebuild replaces the entries and does not add them again.
    EXPECT_EQ(index.GetDirInfoSize(), 3);
}

} // namespace
