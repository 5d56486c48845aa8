// The day's steps with the maker's outside programs: the patient chosen in the patient-database
// program, the spirometry values measured in the spirometry program, the test sent to the database.
// Both programs are the stand-ins of tools/fakes, started by the program itself from the maker's
// folder on drive C: as it starts the real ones.
#pragma once

// Before the resource ids, whose macros would rename the documents' own constants.
#include "../documents/FakeDatabase.h"

#include "DayInTheLab.h"
#include "support/FakeBrevan.h"

#include "DtbLinkDlg.h"
#include "DtbParam.h"
#include "DtbParams.h"
#include "DtbPatient.h"
#include "spirometry/BrevanLink.h"

#include "../../../resources/Dobrel/resource.h"

#include <cstdlib>
#include <string>
#include <vector>

class PatientDatabaseDay : public DayInTheLab {
protected:
    void SetUp() override
    {
        DayInTheLab::SetUp();
        // The installation: the measuring unit serves the spirometry program too.
        SetSetting("Settings\\Advanced", "Aplication Type", 1);
        // The database program keeps what it is sent, and gives back the patient of the test
        // saved last; before any, the patient the technician enters in it.
        InstallFakeDatabase(DatabaseProgram(), "--stored --patient Zielinska Maria 168");
        InstallFakeBrevan(FAKE_SPIROMETRY);
        // What the spirometry program did, among the day's files.
        setenv("FAKE_BREVAN_LOG", m_dir.file("brevan.log").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("FAKE_BREVAN_LOG");
        unsetenv("FAKE_BREVAN_RESULTS");
        DayInTheLab::TearDown();
    }

    std::string DatabaseProgram() const { return HostPath("C:\\Kelm\\KelmDtb"); }

    // A command of the Database menu: the technician waits while the "Database Manager" window
    // works with the database program (and, for a choice, chooses in that program's own window);
    // no message follows.
    void DatabaseCommand(const std::string& item)
    {
        const size_t boxes = m_boxes.Boxes().size();
        ModalScript database;
        database.Then([](CDialog& dialog, DialogDriver&) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_DTB_LINK));
            auto& link = dynamic_cast<CDtbLinkDlg&>(dialog);
            EXPECT_TRUE(UiPump::RunUntil([&] { return link.GetResult() != 0; }));
        });
        ASSERT_TRUE(User().Choose({"Database", item})) << User().Why();
        EXPECT_TRUE(database.Done());
        EXPECT_EQ(m_boxes.Boxes().size(), boxes) << BoxTexts().GetString();
    }
    // Database > Select Patient: the patient the database program gives becomes the current one.
    void SelectPatientFromDatabase() { DatabaseCommand("Select Patient"); }
    // Database > Save of the active test; the record the database program received.
    std::unique_ptr<CDtbTest> SendToDatabase()
    {
        std::filesystem::remove(DatabaseProgram() + ".received");
        DatabaseCommand("Save");
        EXPECT_EQ(Status(), "Test has been saved to database");
        return ReceivedTest(DatabaseProgram());
    }
    // Test > Take BV Params, "Make" of the flow-volume test: the spirometry program runs the test
    // for the current patient and keeps its values in the patient's folder.
    void MeasureFlowVolume()
    {
        // Where the spirometry program keeps a patient's values: the program's results folder.
        setenv("FAKE_BREVAN_RESULTS", App().m_strPathName.GetString(), 1);
        const size_t boxes = m_boxes.Boxes().size();
        ModalScript spirometry;
        spirometry.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_SPIROMETRY_TEST_PARAMETERS));
            driver.Click(IDC_SPIRO_MAKE_FV);
            driver.PressOk();
        });
        spirometry.Then([](CDialog& dialog, DialogDriver&) {
            auto& link = dynamic_cast<CBrevanLink&>(dialog);
            EXPECT_TRUE(UiPump::RunUntil([&] { return link.GetRunResult() != 0; }));
            EXPECT_EQ(link.GetRunResult(), CBrevanLink::Done);
        });
        ASSERT_TRUE(User().Choose({"Test", "Take BV Params"})) << User().Why();
        EXPECT_TRUE(spirometry.Done());
        EXPECT_EQ(m_boxes.Boxes().size(), boxes) << BoxTexts().GetString();
    }
    // Results > Last BV Params...: the texts of the first entry (name, value, date) as shown.
    std::vector<CString> LastSpirometryValues()
    {
        std::vector<CString> shown;
        ModalScript values;
        values.Then([&](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_SPIROMETRY_PARAMETERS));
            for (int id : {1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121})
                shown.push_back(driver.Text(id));
            driver.PressOk();
        });
        EXPECT_TRUE(User().Choose({"Results", "Last BV Params..."})) << User().Why();
        EXPECT_TRUE(values.Done()) << BoxTexts().GetString();
        return shown;
    }
    // Options > Test Options: the spirometry values are read into each new test.
    void ReadSpirometryValuesIntoTests()
    {
        ModalScript sheet;
        sheet.Then([](CDialog& dialog, DialogDriver&) {
            auto& options = static_cast<CTestOptionsSheet&>(dialog);
            ASSERT_TRUE(options.SetActivePage(1));
            DialogDriver general(options.m_general);
            general.SetCheck(IDC_TOMAIN_READ_BV, true);
            DialogDriver(dialog).PressOk();
        });
        ASSERT_TRUE(User().Choose({"Options", "Test Options..."})) << User().Why();
        EXPECT_TRUE(sheet.Done());
        EXPECT_EQ(App().m_nReadBVParams, 1);
    }
    // The status bar's message pane.
    CString Status()
    {
        UiPump::Pump();
        return Frame()->GetStatusBar().GetPaneText(0);
    }
    // Every cell of the results table as shown, row by row.
    std::vector<std::vector<CString>> TableCells()
    {
        std::vector<std::vector<CString>> cells;
        CTableView* table = User().Table();
        if (!table)
            return cells;
        for (long row = 0; row < table->GetGrid()->GetRows(); ++row) {
            cells.emplace_back();
            for (long column = 0; column < table->GetGrid()->GetCols(); ++column)
                cells.back().push_back(User().Cell(row, column));
        }
        return cells;
    }
    // The value the database received under 'name', NO_VALUE when it received none.
    static double Sent(CDtbTest& test, const char* name)
    {
        const int at = test.m_pParams1 ? test.m_pParams1->GetParamIndex(name) : -1;
        return at >= 0 ? test.m_pParams1->GetParam(at)->m_dValue : NO_VALUE;
    }
};
