// The bicycle test with what a technician adds while it runs: the blood-pressure monitor on a port
// of its own read in every phase of the programme, an event inserted from the Test menu, a Borg
// value typed in through the tool bar's "Set SBP, DBP, Borg, Lct", and the table and the charts
// following the test as it goes.
#include "FullDayInTheLab.h"

namespace {

// Rest, warm-up, ramp and recovery; each phase after the rest long enough for the monitor to be
// read in it, with a second to spare (its thread looks every 3 s, and a reading takes it three
// looks).
const std::vector<ProgrammePhase> kMonitoredProgramme = {{4, 0, 0}, {11, 25, 25}, {11, 50, 150}, {11, 25, 25}};
// The patient's pressure rising with the load: the warm-up, the ramp, the recovery.
const std::vector<CBloodPressureDevice::Result> kPressures = {{130, 82, 95}, {155, 85, 120}, {175, 88, 140}};

TEST_F(FullDayInTheLab, ABicycleTestWithBloodPressureEveryPhaseAnEventAndABorgValue)
{
    // The unit breathes the generated test slower than in the other bicycle test: its rows must
    // last through the whole programme.
    Plug(kUnitCom, FastMeasuringUnit(10));
    Plug(kErgometerCom, std::make_unique<CMonark839Device>());
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    auto monitor = std::make_unique<CBloodPressureDevice>();
    monitor->SetResults(kPressures);
    CSimHost& manometer = Plug(kMonitorCom, std::move(monitor));
    LabUser& user = StartProgram();
    SetUpDevices(51);
    SetUpBloodPressureMonitor();
    ReadAmbientConditions(1002, 21, 40);
    CalibratedToday();
    EnterPatient();
    CVamberDoc* doc = StartTest(kMonitoredProgramme);
    ASSERT_NE(doc, nullptr);
    ShowInTable({"SBP", "Borg"});
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; }));
    ASSERT_TRUE(user.Choose({"Test", "Test Start"})) << user.Why();

    // The table grows and the charts are drawn anew as the rows come.
    const long sbp = Column("SBP"), borg = Column("Borg");
    ASSERT_GE(sbp, 0) << "no SBP column";
    ASSERT_GE(borg, 0) << "no Borg column";
    CViewChart* chart = Chart();
    ASSERT_NE(chart, nullptr) << "no chart";
    const long rowsBefore = user.TableRows();
    const QImage chartBefore = chart->GetWidget()->grab().toImage();
    ASSERT_TRUE(UiPump::RunUntil([&] { return user.TableRows() > rowsBefore + 5; }));
    EXPECT_TRUE(chart->GetWidget()->grab().toImage() != chartBefore) << "the chart did not follow the test";

    // The first reading, in the warm-up, shows in the newest rows.
    const auto newestSbp = [&] { return user.Cell(user.TableRows() - 1, sbp); };
    ASSERT_TRUE(UiPump::RunUntil([&] { return newestSbp() == "130"; }, std::chrono::seconds(90)))
        << "newest SBP: " << newestSbp().GetString();

    // An event now: Test > Insert Event..., named in its window, at the newest row's time.
    {
        ModalScript event;
        event.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_EVENT));
            driver.SetText(IDC_EVENT_NAME, "Leg fatigue");
            driver.PressOk();
        });
        ASSERT_TRUE(user.Choose({"Test", "Insert Event..."})) << user.Why();
        EXPECT_TRUE(event.Done());
    }
    ASSERT_EQ(doc->m_pTestData->GetMarkerCount(), 1);
    EXPECT_EQ(doc->m_pTestData->GetMarker(0)->m_strName, "Leg fatigue");

    // The Borg value through the tool bar: the window shows the monitor's last reading.
    {
        ModalScript values;
        values.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_SPB_DPB_BORG));
            EXPECT_EQ(std::atof(driver.Text(IDC_SBP).GetString()), 130.0) << driver.Text(IDC_SBP).GetString();
            driver.SetText(IDC_BORG, "13");
            driver.PressOk();
        });
        ASSERT_TRUE(user.Press("Set SBP, DBP, Borg, Lct")) << user.Why();
        EXPECT_TRUE(values.Done());
    }
    ASSERT_TRUE(UiPump::RunUntil([&] { return user.Cell(user.TableRows() - 1, borg) == "13"; }))
        << "newest Borg: " << user.Cell(user.TableRows() - 1, borg).GetString();

    // The ramp's and the recovery's readings come in their phases.
    ASSERT_TRUE(UiPump::RunUntil([&] { return newestSbp() == "175"; }, std::chrono::seconds(120)))
        << "newest SBP: " << newestSbp().GetString();
    Picture("lab-day-monitored-test-running");
    ASSERT_TRUE(user.Choose({"Test", "Stop"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] {
        return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer && doc->m_pPhaseData->GetRealCount() > 0 &&
               user.TableRows() == Rows(*doc) + CTableView::HeaderRows;
    }));

    // The monitor was started once a phase after the rest, and the table shows its readings in
    // turn, each from its phase on; the Borg value from its entry on.
    const std::vector<std::uint8_t> sent = manometer.Log().Received();
    const std::string commands(sent.begin(), sent.end());
    size_t starts = 0;
    for (size_t at = commands.find("STRT"); at != std::string::npos; at = commands.find("STRT", at + 1))
        ++starts;
    EXPECT_EQ(starts, kPressures.size()) << commands;
    // A row whose breaths straddle a reading shows their mean: the pressures rise row by row,
    // each reading shown as it was.
    std::vector<double> pressures;
    long firstBorg = -1, firstReading = -1;
    for (long row = CTableView::HeaderRows; row < user.TableRows(); ++row) {
        const double value = std::atof(user.Cell(row, sbp).GetString());
        if (value > 0 && (pressures.empty() || pressures.back() != value))
            pressures.push_back(value);
        if (firstReading < 0 && !pressures.empty())
            firstReading = row;
        if (firstBorg < 0 && user.Cell(row, borg) == "13")
            firstBorg = row;
    }
    EXPECT_TRUE(std::is_sorted(pressures.begin(), pressures.end())) << ::testing::PrintToString(pressures);
    for (const CBloodPressureDevice::Result& reading : kPressures)
        EXPECT_NE(std::find(pressures.begin(), pressures.end(), double(reading.systolic)), pressures.end())
            << reading.systolic << " not in " << ::testing::PrintToString(pressures);
    EXPECT_GT(firstReading, CTableView::HeaderRows) << "no pressure before the first reading";
    EXPECT_GE(firstBorg, firstReading);

    // The event is listed in Test > Edit Events..., by its name and time.
    {
        ModalScript events;
        events.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_EVENTS_EDITOR));
            auto& list = dynamic_cast<CListBox&>(*dialog.GetDlgItem(IDC_EVENTS_LIST));
            ASSERT_EQ(list.GetCount(), 1);
            CString line;
            list.GetText(0, line);
            EXPECT_NE(line.Find("Leg fatigue"), -1) << line.GetString();
            driver.PressCancel();
        });
        ASSERT_TRUE(user.Choose({"Test", "Edit Events..."})) << user.Why();
        EXPECT_TRUE(events.Done());
    }
}

} // namespace
