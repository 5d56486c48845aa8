// 9. The lab's special tests through the menus, tool bars and dialogs, as far as the program offers
// them: a cardiac-output test (the body values at the start, the CO2 mixture filled through the
// relay box's valve, a rebreathing phase that the program ends itself, the phase chosen at the
// stop, the report of the values) and an air-stabilised test (the heater warmed and the bag filled
// through the relay box's lines, the sensor read, the report of the mixture's steadiness).
// The documents' headers before the resource ids, whose macros would clash with their names.
#include "documents/DocCOTest.h"
#include "documents/DocStabilO2AirTest.h"
#include "documents/dialogs/DlgChooseRBPhase.h"

#include "SpecialTestsInTheLab.h"

namespace {

constexpr int kCO2Valve = 2, kGasSensorA = 5, kGasSensorB = 6;
// The unit breathes the generated test ten times faster than it was breathed: the test's seven
// minutes last long enough for the mixture, a stable stretch and a rebreathing phase.
constexpr int kSpeedUp = 10;

TEST_F(SpecialTestsInTheLab, ACardiacOutputTestFromItsStartToItsReport)
{
    if (!HasPdfText())
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    CSimHost& box = Plug(kRelayBoxCom, std::make_unique<CRelayBoxDevice>());
    auto& relays = static_cast<CRelayBoxDevice&>(box.Device());
    // The patient rebreathes from the bag while the gas sensor is on.
    CMeasuringUnitDevice::Options unit;
    unit.breathSpeedUp = kSpeedUp;
    unit.breathingAfterZeroing = true;
    Plug(kUnitCom, std::make_unique<CMeasuringUnitDevice>(
                       std::make_shared<CRebreathingBreaths>(std::make_shared<CGeneratedBreaths>(ShortExerciseTest(), false),
                                                             [&relays] { return relays.Output(kGasSensorA); }),
                       unit));
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    // The outputs of the cardiac-output set-up as the service set them (their options page is not
    // in the sheet).
    SetSetting("Test options\\Cardiac Output", "CO Ctrl Port Nr", kRelayBoxCom);
    SetSetting("Test options\\Cardiac Output", "Ctrl1 - CO2 Valve", "2");
    SetSetting("Test options\\Cardiac Output", "Ctrl4 - Gas Sensor", "5 6");
    SetSetting("Test options\\Cardiac Output", "CO RB Mode Max Breaths", 8);
    LabUser& user = StartProgram();
    ReadAmbientConditions(1002, 21, 40);
    CalibratedToday();
    EnterPatient();
    PrintOnly({IDC_PRINT_PART_CO});

    auto* doc = dynamic_cast<CDocCOTest*>(OpenNewTestWindow(TEST_KIND_CARDIAC_OUTPUT));
    ASSERT_NE(doc, nullptr) << BoxTexts().GetString();
    EXPECT_TRUE(Frame()->GetToolBar(IDR_TOOLBAR_BIG_ERGOMETER).IsWindowVisible());
    EXPECT_FALSE(ClickBigToolButton(ID_CO_PREPARE_GAS_MIXTURE)) << "no mixture before the test runs";

    // Test > Start: the energy analysis's phase, the body values, then the unit ventilated and zeroed.
    {
        ModalScript start;
        start.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_METABOLISM_ANALYSE));
            driver.PressOk();
        });
        start.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_SET_ACTUAL_VALUES));
            EXPECT_EQ(driver.Text(IDC_HB), "13.8") << "proposed for a woman";
            driver.SetText(IDC_HB, "14.2");
            driver.PressOk();
        });
        ASSERT_TRUE(ChooseStart(start));
    }
    ASSERT_TRUE(doc->m_bRunning) << BoxTexts().GetString();
    ASSERT_TRUE(UiPump::RunUntil([&] { return Rows(*doc) >= 3; }));
    ASSERT_TRUE(user.Choose({"Test", "Test Start"})) << user.Why();

    // The mixture: the filling window runs with the CO2 valve open until the user stops it.
    {
        bool valveOpen = false;
        ModalScript filling;
        filling.Then([&](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_GAS_CONCENTRATION));
            EXPECT_EQ(driver.Text(IDC_GAS_TEXT), "Filling gas mixture (3000 seconds).");
            valveOpen = relays.Output(kCO2Valve) && relays.Output(kGasSensorA);
            driver.PressCancel(); // STOP
        });
        ASSERT_TRUE(ClickBigToolButton(ID_CO_PREPARE_GAS_MIXTURE)) << Why();
        ASSERT_TRUE(UiPump::RunUntil([&] { return filling.Done() && doc->GetState() == CDocCOTest::ST_READY; }));
        EXPECT_TRUE(valveOpen);
        EXPECT_FALSE(relays.Output(kCO2Valve));
    }

    // Stable breathing, then rebreathing: the gas sensor on, the phase ended by the program.
    ASSERT_TRUE(UiPump::RunUntil([&] { return Rows(*doc) >= 12; }));
    ASSERT_TRUE(ClickBigToolButton(ID_CO_REBREATHING_PHASE)) << Why();
    EXPECT_TRUE(relays.Output(kGasSensorA) && relays.Output(kGasSensorB));
    EXPECT_TRUE(doc->GetCOFrame() && doc->GetCOFrame()->IsWindowVisible()) << "the CO2 chart shows the phase";
    ASSERT_TRUE(UiPump::RunUntil([&] { return doc->GetState() == CDocCOTest::ST_READY; }));
    EXPECT_FALSE(relays.Output(kGasSensorA) || relays.Output(kGasSensorB));

    // Test > Stop: the one phase chosen.
    {
        ModalScript stop;
        stop.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_CHOOSE_RB_PHASE));
            auto& choose = static_cast<CDlgChooseRBPhase&>(dialog);
            EXPECT_EQ(choose.GetGrid().GetRows(), 2) << "a header and the one phase";
            choose.GetGrid().SetRow(1);
            choose.GetGrid().OnClick();
            driver.PressOk();
        });
        ASSERT_TRUE(user.Choose({"Test", "Stop"})) << user.Why();
        ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
        EXPECT_TRUE(stop.Done()) << BoxTexts().GetString();
    }
    ASSERT_EQ(doc->GetResults().size(), size_t(CDocCOTest::kReportRows));
    const double fetco2 = doc->GetResults()[0];
    ASSERT_GT(fetco2, 0) << "the breaths before the phase are stability rows";

    // The report: the table of the values with the body values entered.
    const std::string report = PrintReport("co-report.pdf");
    EXPECT_NE(report.find("Cardiac Output report"), std::string::npos) << report;
    EXPECT_EQ(report.find("There is no"), std::string::npos) << report;
    for (const char* label : {"FetCO2 [%]", "PaCO2 [mmHg]", "Qa [L/min]", "P(A-a)O2 [mm Hg]", "% of Predict"})
        EXPECT_NE(report.find(label), std::string::npos) << label << "\n" << report;
    EXPECT_NE(report.find(" 14.2 "), std::string::npos) << "Hb as entered\n" << report;
    // The cardiac output of a resting adult, as the report prints it.
    const double qa = doc->GetResults()[18];
    EXPECT_GT(qa, 2.0);
    EXPECT_LT(qa, 20.0);
    CString qaText;
    qaText.Format(" %.1f ", qa);
    const size_t qaRow = report.find("Qa [L/min]");
    ASSERT_NE(qaRow, std::string::npos);
    EXPECT_NE(report.substr(qaRow, report.find('\n', qaRow) - qaRow).find(qaText.GetString()), std::string::npos) << report;
}

TEST_F(SpecialTestsInTheLab, AnAirStabilisedTestFromItsPreparationToItsReport)
{
    if (!HasPdfText())
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    // The bag between the device and the patient: its lines switched by the relay box, its
    // mixture read by the sensor.
    CStabilBag::Settings bagSettings;
    bagSettings.airFlow = 100;
    bagSettings.temperature = 22;
    bagSettings.humidity = 40;
    bagSettings.heatedAir = 30;
    bagSettings.humidifiedAir = 70;
    auto bag = std::make_shared<CStabilBag>(bagSettings);
    Plug(kUnitCom, FastMeasuringUnit(kSpeedUp));
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    auto relays = std::make_unique<CRelayBoxDevice>();
    relays->SetOnSwitch([bag](int output, bool on) { bag->OnLine(output, on); });
    CRelayBoxDevice& lines = *relays;
    Plug(kRelayBoxCom, std::move(relays));
    auto sensor = std::make_unique<CStabilSensorDevice>();
    sensor->SetSource([bag] { return bag->Readings(); });
    Plug(kStabilSensorCom, std::move(sensor));
    // The stabilisation as the service set it up.
    const char* stabil = "Test options\\Stabilisation";
    SetSetting(stabil, "Stabilisation Method", CDocStabilO2AirTest::METHOD_AIR);
    SetSetting(stabil, "Stabil Ctrl Port Nr", kRelayBoxCom);
    SetSetting(stabil, "Stabil Read Port Nr", kStabilSensorCom);
    SetSetting(stabil, "Stabil Air Flow", "100");
    SetSetting(stabil, "Stabil Prepare Volume", "10");
    SetSetting(stabil, "Stabil Air Temperature", "25");
    SetSetting(stabil, "Stabil Air Humid", "55");
    SetSetting(stabil, "Heater Prepare Time", 3);
    LabUser& user = StartProgram();
    ReadAmbientConditions(1002, 21, 40);
    CalibratedToday();
    EnterPatient();
    // The report is the stabilisation page alone, chosen in the print configuration.
    PrintOnly({IDC_PRINT_PART_STABILISATION});

    auto* doc = dynamic_cast<CDocStabilO2AirTest*>(OpenNewTestWindow(TEST_KIND_STABIL_O2_AIR));
    ASSERT_NE(doc, nullptr) << BoxTexts().GetString();

    // Test > Start: the bag on the device, the heater warmed up, the bag filled.
    bag->SetConnected(true);
    {
        ModalScript start;
        start.Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_METABOLISM_ANALYSE));
            driver.PressOk();
        });
        // The heater and the filling run on the real clock, the relay box answering each line.
        start.Then(WaitUntilItCloses(IDD_TIMED_PROGRESS));
        start.Then([&](CDialog& dialog, DialogDriver& driver) {
            WaitUntilItCloses(IDD_TIMED_PROGRESS)(dialog, driver);
            // The dose ends with the window; the next pass closes the air line.
            EXPECT_TRUE(UiPump::RunUntil([&] { return doc->GetState() == CDocStabilO2AirTest::ST_AIR_PREPARED; }));
        });
        ASSERT_TRUE(ChooseStart(start));
    }
    ASSERT_TRUE(doc->m_bRunning) << BoxTexts().GetString();
    ASSERT_EQ(doc->GetState(), CDocStabilO2AirTest::ST_AIR_PREPARED);
    EXPECT_GT(bag->Volume(), 5.0) << BoxTexts().GetString();
    EXPECT_GT(bag->Temperature(), bagSettings.temperature) << "the heater warmed the air";
    EXPECT_TRUE(user.Offers({"Test", "Filling system"}));

    ASSERT_TRUE(UiPump::RunUntil([&] { return Rows(*doc) >= 3; }));
    ASSERT_TRUE(user.Choose({"Test", "Test Start"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] { return Rows(*doc) >= 20; }, std::chrono::seconds(60)));
    ASSERT_TRUE(user.Choose({"Test", "Stop"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    for (int line : {8, 9, 10, 11})
        EXPECT_FALSE(lines.Output(line)) << "line " << line;

    // The report: the method, the set values and the mixture's values as the sensor read them.
    const CStabilStatistics stats = doc->ComputeStabilStatistics();
    const std::string report = PrintReport("stabil-report.pdf");
    for (const char* text : {"Stabilisation test.", "Stabilisation method - air stabilisation.", "Air temperature [C]: 25",
                             "Air humid [%]: 55", "Actual values (+/- standard deviation):"})
        EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
    CString temperature;
    temperature.Format("Air temperature [C]: %.0f +/- %.0f %%", stats.Temperature().mean, stats.Temperature().relative);
    EXPECT_NE(report.find(temperature.GetString()), std::string::npos) << report;
    EXPECT_GT(stats.Temperature().mean, bagSettings.temperature);
}

} // namespace
