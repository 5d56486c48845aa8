// The patient search dialog over an index in memory: the filters and the chosen entry.
#include "ModalAnswer.h"

#include "patient/DirInfoArray.h"
#include "patient/DlgPatientSearch.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"

#include "../../../resources/Tolmar/resource.h"

#include <gtest/gtest.h>

namespace {

TEST(PatientSearchDialog, FiltersNarrowTheGridAndSetTakesTheCurrentRow)
{
    EnsureQtApplication();
    CDirInfoArray index;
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
        EXPECT_EQ(grid.GetRows(), 4);
        EXPECT_EQ(grid.GetTextMatrix(0, 1), "Last name");
        EXPECT_TRUE(driver.HasFocus(IDC_PS_LAST_NAME));
        driver.SetText(IDC_PS_LAST_NAME, "KOW");
        EXPECT_EQ(grid.GetRows(), 3);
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
        return IDABORT;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(dialog.GetSelectedInfo(), nullptr);
    EXPECT_EQ(dialog.GetSelectedInfo()->m_strFolder, "C:\\R\\Kowalski\\");
}

} // namespace
