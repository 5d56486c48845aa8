// A technician's day with the program, driven through its menus, tool bars and dialogs against a
// laboratory of simulated devices: the devices and options set up, the service login, the ambient
// conditions read from the sensor, the volume and gas calibrations (each refused once, then
// saved), a new patient, an exercise test on the bicycle following its
// phase programme, the text export, and the test saved, closed and opened again. The measuring
// unit breathes a generated test, whose known values are the oracle.
#include "FullDayInTheLab.h"
#include "ShowingParameters.h"

#include "ui/SessionEnd.h"
#include "views/ViewChart.h"

namespace {

TEST_F(FullDayInTheLab, ABicycleTestFromTheSetUpToItsReopenedFile)
{
    CMeasuringUnitDevice& unit = Unit(Plug(kUnitCom, CalibratingUnit()));
    CSimHost& bicycle = Plug(kErgometerCom, std::make_unique<CMonark839Device>());
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    // The installation stored the service login (vamber_service_login).
    ASSERT_TRUE(CServiceLogin::Set("technik", "Zielony-Tlen-42"));
    LabUser& user = StartProgram();
    EXPECT_EQ(user.Title(), "Garrow");

    // 1. The devices and the test options; the service level opens the service commands.
    SetUpDevices(51);
    {
        ModalScript sheet;
        sheet.Then([&](CDialog& dialog, DialogDriver&) {
            DialogDriver view(static_cast<CTestOptionsSheet&>(dialog).m_documentView);
            view.SetText(IDC_DOCVIEW_TABLE_HEIGHT, "40");
            DialogDriver(dialog).PressOk();
        });
        ASSERT_TRUE(user.Choose({"Options", "Test Options..."})) << user.Why();
        EXPECT_TRUE(sheet.Done());
        EXPECT_EQ(App().m_nDocViewTableHight, 40);
    }
    EXPECT_FALSE(user.Offers({"Tools", "Service", "Bicycle"}));
    {
        ModalScript login;
        login.Then([](CDialog&, DialogDriver& driver) {
            driver.SetText(IDC_USER_LOGIN, "technik");
            driver.SetText(IDC_USER_PASSWORD, "Zielony-Tlen-42");
            driver.PressOk();
        });
        ASSERT_TRUE(user.Choose({"Options", "User..."})) << user.Why();
        EXPECT_TRUE(login.Done());
    }
    EXPECT_EQ(App().m_nUserLevel, USER_LEVEL_SERVICE);
    EXPECT_TRUE(user.Offers({"Tools", "Service", "Bicycle"})) << user.Why();

    // 2. The ambient conditions from the sensor; the calibrations, offered while no test is open.
    ReadAmbientConditions(1002, 21, 40);
    EXPECT_TRUE(user.Offers({"Tools", "Calibration", "Volume..."})) << user.Why();
    EXPECT_TRUE(user.Offers({"Tools", "Calibration", "Gases..."})) << user.Why();
    CalibrateVolume(unit);
    CalibrateGases(unit);

    // 3. A new patient; no test without one.
    EXPECT_FALSE(user.Offers({"Test", "Laboratory Test"}));
    EnterPatient();

    // 4. The exercise test on the bicycle: the programme typed in at the start, the control
    // phase, "Test Start", the bicycle following the programme.
    CVamberDoc* doc = StartTest(kBicycleProgramme);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(user.Offers({"Tools", "Ambient Conditions..."})) << "not while the unit is read";
    EXPECT_FALSE(user.Offers({"Tools", "Calibration", "Volume..."})) << "no calibration while a test is open";
    {
        // The test keeps the calibrations it was made with.
        double volume = 0, o2 = 0, co2 = 0;
        COleDateTime volumeDate, gasDate;
        ASSERT_TRUE(doc->m_pTestData->GetSpiroCalib(volume, volumeDate));
        ASSERT_TRUE(doc->m_pTestData->GetGasCalib(o2, co2, gasDate));
        // As the settings keep them: to a millionth, and to the second.
        EXPECT_NEAR(volume, App().m_dVolumeCoefEx, 1e-6);
        EXPECT_NEAR(o2, App().m_dGasO2Coef, 1e-6);
        EXPECT_NEAR(co2, App().m_dGasCO2Coef, 1e-6);
        EXPECT_NEAR((volumeDate - App().m_dateCalibSpiro).GetTotalSeconds(), 0, 1);
        EXPECT_NEAR((gasDate - App().m_dateCalibGas).GetTotalSeconds(), 0, 1);
    }
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; }));
    ASSERT_TRUE(user.Choose({"Test", "Test Start"})) << user.Why();
    const auto loads = [&] { return BicycleLoads(bicycle); };
    auto recoveryReached = [&] {
        const std::vector<double> set = loads();
        const auto top = std::max_element(set.begin(), set.end());
        return top != set.end() && *top > 100 && std::find(top, set.end(), 25.0) != set.end();
    };
    ASSERT_TRUE(UiPump::RunUntil(recoveryReached, std::chrono::seconds(60))) << ::testing::PrintToString(loads());
    {
        // Warm-up at 25 W, the ramp rising from 50 W towards 150 W, recovery at 25 W.
        const std::vector<double> set = loads();
        const auto warmUp = std::find(set.begin(), set.end(), 25.0);
        const auto ramp = std::find(set.begin(), set.end(), 50.0);
        const auto top = std::max_element(set.begin(), set.end());
        ASSERT_LT(warmUp, ramp);
        EXPECT_TRUE(std::is_sorted(ramp, top + 1)) << ::testing::PrintToString(set);
        EXPECT_LE(*top, 150.0);
    }
    // What the technician watches during the ramp: oxygen uptake and CO2 output in the first
    // chart, heart rate and load in the second, and the usual columns of the table.
    for (CView* view : doc->GetViews()) {
        if (dynamic_cast<CViewChart1*>(view))
            ChooseParameters(*view, ID_CHART_PARAMETERS, {"VO2", "VCO2"});
        else if (dynamic_cast<CViewChart2*>(view))
            ChooseParameters(*view, ID_CHART_PARAMETERS, {"HR", "WATT"});
        else if (dynamic_cast<CTableView*>(view))
            ChooseParameters(*view, ID_TABLE_PARAMETERS,
                             {"Sn", "Time", "WATT", "HR", "BF", "TV", "VE", "VO2", "VCO2", "RER", "VO2/Kg", "VO2/HR",
                              "EQO2", "Fe O2", "Fe CO2"});
    }
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 300; }, std::chrono::seconds(60)));
    Picture("lab-day-test-running");
    {
        // The test window is titled by its patient and kind.
        CString title;
        Frame()->MDIGetActive()->GetWindowText(title);
        EXPECT_EQ(title, doc->GetPatientTitle() + ",   Laboratory test");
    }
    ASSERT_TRUE(user.Choose({"Test", "Stop"})) << user.Why();
    // The end of the test handled: the unit let go, the results made (the real phases of the
    // programme among them), the table showing every row.
    ASSERT_TRUE(UiPump::RunUntil([&] {
        return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer && doc->m_pPhaseData->GetRealCount() > 0 &&
               user.TableRows() == Rows(*doc) + CTableView::HeaderRows;
    }));
    EXPECT_TRUE(App().m_nState & VS_RESULTS);
    EXPECT_GT(user.TableRows(), CTableView::HeaderRows + 10);
    {
        // The table shows the oxygen uptake rising from rest to the ramp's top (the generated
        // test's known course): the VO2 column, the first row against the highest.
        long vo2 = -1;
        for (long column = 0; column < 20 && vo2 < 0; ++column)
            if (user.Cell(0, column) == "VO2")
                vo2 = column;
        ASSERT_GE(vo2, 0) << "no VO2 column";
        double highest = 0;
        for (long row = CTableView::HeaderRows; row < user.TableRows(); ++row)
            highest = std::max(highest, std::atof(user.Cell(row, vo2).GetString()));
        const double atRest = std::atof(user.Cell(CTableView::HeaderRows, vo2).GetString());
        EXPECT_GT(atRest, 0.2);
        EXPECT_GT(highest, 2 * atRest);
    }

    // 7. The test saved (File > Save), its window closed (File > Close), opened again: the same
    // rows.
    const long shown = user.TableRows();
    const int rows = Rows(*doc);
    const int breaths = doc->m_pFullBreathMap->GetBreathCount();
    const std::vector<double> times = RowTimes(*doc);
    const CString path = doc->GetPathName();
    EXPECT_NE(path.Find("Nowak Anna"), -1) << "named in the patient's folder: " << path.GetString();
    ASSERT_TRUE(user.Choose({"File", "Save"})) << user.Why();
    EXPECT_FALSE(doc->IsModified());
    const size_t boxes = m_boxes.Boxes().size();
    ASSERT_TRUE(user.Choose({"File", "Close"})) << user.Why();
    EXPECT_EQ(m_boxes.Boxes().size(), boxes) << "a saved test closes without a question";
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_EQ(user.TableRows(), 0);
    EXPECT_EQ(user.Title(), "Garrow,   Anna Nowak") << "the title names the current patient again";
    ASSERT_TRUE(std::filesystem::exists(HostPath(path))) << path.GetString();
    OpenFile(path);
    CVamberDoc* again = ActiveTest();
    ASSERT_NE(again, nullptr) << BoxTexts().GetString();
    // Every breath as it was, and the rows made of them: the ended test's rows, at their times.
    EXPECT_EQ(again->m_pFullBreathMap->GetBreathCount(), breaths);
    ASSERT_EQ(Rows(*again), rows);
    EXPECT_EQ(RowTimes(*again), times);
    EXPECT_EQ(user.TableRows(), shown);

    // 6. The text export from the menu, in the patient's folder, a line for each row; the same
    // test exported by the program started from the command line ("vamber e TEST OUTPUT").
    const size_t before = m_boxes.Boxes().size();
    ASSERT_TRUE(user.Choose({"File", "Export to txt file"})) << user.Why();
    ASSERT_EQ(m_boxes.Boxes().size(), before + 1);
    const CString said = m_boxes.LastText();
    const int at = said.Find(":\\") - 1; // the drive letter, as the message writes it
    ASSERT_GE(at, 0) << said.GetString();
    const std::string menuExport = ReadHostFile(HostPath(said.Mid(at)));
    const size_t rowLines = size_t(Rows(*again));
    EXPECT_EQ(size_t(std::count(menuExport.begin(), menuExport.end(), '\n')), rowLines + 2) << menuExport;
    Registry::Close(); // the program reads the store itself
    const std::string output = m_dir.file("exported.txt");
    EXPECT_EQ(RunVamber({"e", HostPath(path), output}), 0);
    const std::string lineExport = ReadHostFile(output);
    const size_t endOfRows = lineExport.find("END DATA\r\n");
    ASSERT_NE(endOfRows, std::string::npos) << lineExport;
    EXPECT_EQ(size_t(std::count(lineExport.begin(), lineExport.begin() + long(endOfRows), '\n')), rowLines + 2)
        << lineExport;
}

// 8. The program ended hard in the middle of a treadmill test: the next start offers the test
// left by the crash and opens it with every row of the last copy written.
TEST_F(DayInTheLab, ATreadmillTestEndedByACrashComesBackAtTheNextStart)
{
    // The first run of the program: the same test program, running only the treadmill test
    // below, in this test's folder; it says how many rows its last copy holds at least.
    DayProgram first(m_dir.path(), "DayInTheLab.DISABLED_ATreadmillTestRunsUntilTheProgramIsKilled");
    ASSERT_GT(first.Pid(), 0);
    const int copied = first.ReadNumber("copied rows %d");
    kill(first.Pid(), SIGKILL);
    const int status = first.Wait();
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(copied, 0) << "the first run never had its test copied";
    // The copy as the crash left it, kept aside to compare with.
    const std::string copy = HostPath(CCrashFile::FirstPath());
    ASSERT_TRUE(std::filesystem::exists(copy));
    std::filesystem::create_directories(m_dir.file("drive_c/tests"));
    std::filesystem::copy_file(copy, m_dir.file("drive_c/tests/crash.vmr"));

    CVamberDoc* recovered = StartWithTheTestLeft();
    ASSERT_NE(recovered, nullptr);
    LabUser& user = User();
    EXPECT_TRUE(recovered->IsModified());
    const int rows = Rows(*recovered);
    EXPECT_GE(rows, copied);
    EXPECT_GT(user.TableRows(), CTableView::HeaderRows);

    // The same rows as the copy the crash left.
    m_boxes.Answer(IDNO); // not saved
    ASSERT_TRUE(user.CloseTestWindow()) << user.Why();
    ASSERT_EQ(OpenDocuments(), 0) << BoxTexts().GetString();
    OpenFile("C:\\tests\\crash.vmr");
    CVamberDoc* copyOpened = ActiveTest();
    ASSERT_NE(copyOpened, nullptr) << BoxTexts().GetString();
    EXPECT_EQ(Rows(*copyOpened), rows);
}

// The first run of the test above, started by it as a program of its own and killed by it.
TEST_F(DayInTheLab, DISABLED_ATreadmillTestRunsUntilTheProgramIsKilled)
{
    ASSERT_NE(std::getenv(kSharedFolder), nullptr) << "runs only as the program of the crash test";
    CVamberDoc* doc = TreadmillTestRunning();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetCrashFile(), nullptr) << "no safety copy is kept";
    // Every row up to here is in the copy once the next row has come (a new copy is asked for
    // after each row) and the asked copies are written.
    const int rows = Rows(*doc);
    ASSERT_TRUE(UiPump::RunUntil([&] { return Rows(*doc) > rows; }));
    doc->GetCrashFile()->Flush();
    std::printf("copied rows %d\n", rows);
    std::fflush(stdout);
    // The test goes on until the kill.
    UiPump::RunUntil([] { return false; }, std::chrono::minutes(5));
}

// 9. The system shuts down in the middle of a treadmill test, on a workstation that keeps no crash
// copies while a test runs: the program ends the test, keeps it and ends well (a second signal
// while it ends changes nothing), and the next start offers the test back, ended, with every
// breath it had.
TEST_F(DayInTheLab, ATestRunningWhenTheSystemShutsDownComesBackAtTheNextStart)
{
    DayProgram first(m_dir.path(), "DayInTheLab.DISABLED_ATreadmillTestRunsUntilTheSessionEnds");
    ASSERT_GT(first.Pid(), 0);
    const int breaths = first.ReadNumber("breaths %d");
    ASSERT_GT(breaths, 0) << "the first run never had its test running";
    kill(first.Pid(), SIGTERM);
    kill(first.Pid(), SIGTERM);
    const int status = first.Wait();
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(std::filesystem::exists(HostPath(CCrashFile::FirstPath()))) << "the test was not kept";

    CVamberDoc* kept = StartWithTheTestLeft();
    ASSERT_NE(kept, nullptr);
    LabUser& user = User();
    EXPECT_TRUE(kept->IsModified());
    EXPECT_FALSE(kept->m_bRunning);
    EXPECT_EQ(kept->m_pFullBreathMap->m_dwComplete, 1u) << "the test was not ended";
    EXPECT_GE(int(kept->m_pFullBreathMap->GetBreathCount()), breaths);
    EXPECT_GT(user.TableRows(), CTableView::HeaderRows);
}

// The first run of the test above, started by it as a program of its own and told by it to end.
TEST_F(DayInTheLab, DISABLED_ATreadmillTestRunsUntilTheSessionEnds)
{
    ASSERT_NE(std::getenv(kSharedFolder), nullptr) << "runs only as the program of the shut-down test";
    SetSetting("Settings\\Advanced", "TestTempFile", 0);
    CVamberDoc* doc = TreadmillTestRunning();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetCrashFile(), nullptr) << "a copy is kept while the test runs";
    // As the program's entry takes the signals.
    SessionEnd::Install();
    int breaths = 0;
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        breaths = int(doc->m_pFullBreathMap->GetBreathCount());
    }
    std::printf("breaths %d\n", breaths);
    std::fflush(stdout);
    // The test goes on until the end of the session ends the program.
    UiPump::RunUntil([] { return false; }, std::chrono::minutes(5));
    ADD_FAILURE() << "the program did not end";
}

} // namespace
