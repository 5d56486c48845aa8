// The lab's ECG system: the technician starts a test with the ECG program through the menu. Vamber
// hands the patient to the ECG system (Kestrow) and starts the Quenor bridge, which connects to the
// ECG program's event broker (its stand-in, running before the program starts). The ECG program's
// recording then ends the control phase, its heart rates appear in the results table and its loads
// in the test, and its stop ends the test.
#include "../shell/EcgSystemStandIn.h"

#include "DayInTheLab.h"

namespace {

class EcgTestInTheLab : public DayInTheLab {
protected:
    // Options > Hardware Configurations: the unit on its port; the heart rate not the unit's own
    // ("Inner ventra" off), so that it comes from the ECG system.
    void SetUpForTheEcgSystem()
    {
        ModalScript sheet;
        sheet.Then([&](CDialog& dialog, DialogDriver&) {
            auto& device = static_cast<CDeviceConfigurationSheet&>(dialog);
            ASSERT_TRUE(device.SetActivePage(1));
            DialogDriver communication(device.m_communication);
            communication.SetText(IDC_COMM_UNIT_PORT, std::to_string(kUnitCom).c_str());
            communication.SetCheck(IDC_COMM_INNER_VENTRA, false);
            DialogDriver(dialog).PressOk();
        });
        ASSERT_TRUE(User().Choose({"Options", "Hardware Configurations..."})) << User().Why();
        EXPECT_TRUE(sheet.Done());
        EXPECT_EQ(App().m_nReadVentraInternal, 0);
    }
    // The value the results table shows in 'header's column in its newest row, -1 without one.
    double NewestCell(const char* header)
    {
        const long rows = User().TableRows();
        for (long column = 0; column < 20; ++column)
            if (User().Cell(0, column) == header)
                return rows > CTableView::HeaderRows ? std::atof(User().Cell(rows - 1, column).GetString()) : -1;
        ADD_FAILURE() << "no column " << header;
        return -1;
    }
    // The load the unit's newest row carries (not shown by the lab's table).
    int NewestLoad(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const int rows = doc.m_pFullBreathMap->GetSize();
        return rows > 0 ? int((*doc.m_pFullBreathMap->GetRecord(rows - 1))[CRecord::WATT]) : -1;
    }
};

TEST_F(EcgTestInTheLab, ATestWithTheEcgProgramStartedFromTheMenu)
{
    Plug(kUnitCom, FastMeasuringUnit(40));
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    // The installation links the ECG system.
    SetSetting("Settings\\Advanced", "Aplication Type", 0x8);
    // The ECG program runs; its recording waits for the technician at the ECG system.
    CEcgSystemStandIn ecg(m_dir.file("drive_c/KELM"), m_dir.file("ecg"),
                          {"wait", "start 1 Bruce", "wait", "hr 123 0", "load 50 0", "wait", "hr 141 0",
                           "load 100 0", "wait", "stop"});
    ASSERT_TRUE(ecg.Start());
    LabUser& user = StartProgram();
    SetUpForTheEcgSystem();
    ReadAmbientConditions(1002, 21, 40);
    CalibratedToday();
    EXPECT_FALSE(user.Offers({"Test", "Test with ECG"})) << "not without a patient";
    EnterPatient();

    // Test > Test with ECG: the patient to the ECG system, Quenor connected, a laboratory test.
    ASSERT_TRUE(user.Choose({"Test", "Test with ECG"})) << user.Why();
    EXPECT_TRUE(m_boxes.Boxes().empty()) << BoxTexts().GetString();
    ASSERT_TRUE(ecg.WaitForQuenor());
    CVamberDoc* doc = ActiveTest();
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(user.Title().Find("Nowak"), -1) << user.Title().GetString();

    // Test > Start: no programme is asked for, the ECG system gives the loads.
    {
        ModalScript start;
        start.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_METABOLISM_ANALYSE));
            driver.PressOk();
        });
        ASSERT_TRUE(ChooseStart(start));
    }
    ASSERT_TRUE(doc->m_bRunning) << BoxTexts().GetString();
    const size_t boxes = m_boxes.Boxes().size(); // the ventilation's and the zeroing's notices
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; }));
    EXPECT_TRUE(user.Offers({"Test", "Test Start"})) << "the control phase runs";

    // The ECG program starts its recording: the control phase ends as by "Test Start".
    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil([&] { return !(App().m_nState & VS_CONTROL_PHASE); }));
    EXPECT_FALSE(user.Offers({"Test", "Test Start"}));

    // Its heart rate in the table, its load in the rows, the recording's text in the status bar.
    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil([&] { return NewestCell("HR") == 123 && NewestLoad(*doc) == 50; },
                                 std::chrono::seconds(90)))
        << NewestCell("HR") << " 1/min, " << NewestLoad(*doc) << " W";
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(0), CString("Bruce"));
    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil([&] { return NewestCell("HR") == 141 && NewestLoad(*doc) == 100; },
                                 std::chrono::seconds(90)))
        << NewestCell("HR") << " 1/min, " << NewestLoad(*doc) << " W";
    Picture("lab-day-ecg-test-running");

    // The recording stops: so do the test and the bridge; the table shows every row.
    ecg.GoOn();
    ASSERT_TRUE(UiPump::RunUntil([&] {
        return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer &&
               user.TableRows() == Rows(*doc) + CTableView::HeaderRows;
    })) << "the test did not stop";
    EXPECT_TRUE(App().m_nState & VS_RESULTS);
    EXPECT_FALSE(user.Offers({"Test", "Stop"}));
    ASSERT_TRUE(ecg.WaitForEnd());
    EXPECT_FALSE(CMainFrame::IsQuenorRunning());
    EXPECT_EQ(m_boxes.Boxes().size(), boxes) << BoxTexts().GetString();
}

} // namespace
