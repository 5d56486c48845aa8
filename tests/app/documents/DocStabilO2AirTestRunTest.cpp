// An O2-stabilised test run whole against the simulated measuring unit, the stabilisation device's
// relay box and its sensor, on pseudo-terminals and on a virtual clock that runs three times as
// fast as the real one: the patient breathes from a bag that the relay box's lines fill with air and
// oxygen and whose oxygen the sensor reads. The bag's oxygen supply is weaker than the settings say
// and the sensor reads too high, so the zero reading and the corrections have work to do.
#include "DocFixture.h"
#include "PrintedPage.h"

#include "documents/DocStabilO2AirTest.h"
#include "documents/StabilControlPort.h"
#include "documents/StabilDoser.h"
#include "documents/StabilDosing.h"
#include "measure/rows/FullBreathMap.h"
#include "documents/dialogs/DlgTimedProgress.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "SimulatedUnitSetup.h"
#include "support/RealPace.h"
#include "support/UiPump.h"
#include "ui/DC.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"

#include "BagBreaths.h"
#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"
#include "RelayBoxDevice.h"
#include "StabilBag.h"
#include "StabilSensorDevice.h"

#include <QImage>

namespace {

constexpr DWORD kBoxPort = kSimPort + 2;
constexpr DWORD kSensorPort = kSimPort + 3;
// The test's clock against the real one: fast, but with the relay box's acknowledgement still well
// inside its 40 ms.
constexpr int kPace = 3;
constexpr double kSetO2 = 40;
constexpr double kSensorBias = 0.6;
constexpr double kAirFlow = 60;    // L/min
constexpr double kOxygenFlow = 30; // L/min
constexpr double kBagVolume = 10;  // L
constexpr auto kBound = std::chrono::seconds(60);

CBreathGenerator RestingSubject()
{
    SimExerciseProtocol protocol;
    protocol.restSeconds = 1200;
    protocol.warmUpSeconds = 0;
    protocol.rampSeconds = 0;
    protocol.recoverySeconds = 0;
    SimSubject subject;
    // Slow deep breaths of about 4 L: every second one calls for a dose, which is over before the
    // next breath, so that the sensor reads the bag between doses.
    subject.vo2Rest = 1.2;
    subject.restingFrequency = 6;
    return CBreathGenerator(protocol, subject, SimAmbient{760, 22}, 0.02, 11);
}

class DocStabilRunTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        SetUpForSimulatedUnit(app);
        app.m_nTimeout = 200; // on the fast clock the unit's replies take their real time
        app.m_nStabilMethod = CDocStabilO2AirTest::METHOD_OXYGEN;
        app.m_dStabilO2Concentration = kSetO2;
        app.m_dStabilO2GasConcentration = 100;
        app.m_dStabilAirFlow = kAirFlow;
        app.m_dStabilO2Flow = kOxygenFlow;
        app.m_dStabilPrepareVolume = kBagVolume;
        app.m_dStabilTVMultiplier = 1;
        app.m_dStabilO2Coef = app.m_dStabilO2HeadCoef = 1.0;
        app.m_dateStabilO2Calib = app.m_dateStabilO2HeadCalib = COleDateTime::GetCurrentTime();
        app.m_nStabilReadPort = int(kSensorPort);
        app.m_nStabilCtrlPort = int(kBoxPort);
        app.SerialSettings(FALSE);

        m_bag = std::make_shared<CStabilBag>(BagSettings());

        CMeasuringUnitDevice::Options options;
        options.breathSpeedUp = kPace;
        options.breathingAfterZeroing = true;
        auto breaths = std::make_shared<CBagBreaths>(std::make_shared<CGeneratedBreaths>(RestingSubject(), false), m_bag);
        m_unit = std::make_unique<CSimHost>(std::make_unique<CMeasuringUnitDevice>(breaths, options));
        auto box = std::make_unique<CRelayBoxDevice>();
        m_box = box.get();
        m_box->SetOnSwitch([bag = m_bag](int output, bool on) { bag->OnLine(output, on); });
        m_boxHost = std::make_unique<CSimHost>(std::move(box));
        auto sensor = std::make_unique<CStabilSensorDevice>();
        sensor->SetSource([bag = m_bag] { return bag->Readings(); });
        m_sensorHost = std::make_unique<CSimHost>(std::move(sensor));
        for (CSimHost* host : {m_unit.get(), m_boxHost.get(), m_sensorHost.get()})
            host->Start();
        m_ports.Set(int(kSimPort), m_unit->SlavePath());
        m_ports.Set(int(kBoxPort), m_boxHost->SlavePath());
        m_ports.Set(int(kSensorPort), m_sensorHost->SlavePath());
        CommPorts::SetTable(&m_ports);

        m_modal = UiHooks::SetModalDialogHandler([this](CDialog& d) { return User(d); });
        // The bag goes onto the device when the program asks for it.
        m_boxes = UiHooks::SetMessageBoxHandler([this](const CString& text, const CString& caption, UINT type) {
            if (text == Text(IDS_STABIL_CONNECT_BAG))
                m_bag->SetConnected(true);
            return m_boxes(text, caption, type);
        });
        m_clock = std::make_unique<VirtualClock>();
        m_pace = std::make_unique<RealPace>(*m_clock, kPace);
    }
    // A bag of room-warm, unhumidified gases.
    virtual CStabilBag::Settings BagSettings() const
    {
        CStabilBag::Settings bag;
        bag.airFlow = kAirFlow;
        bag.oxygenFlow = kOxygenFlow;
        bag.supplyO2 = 96;
        bag.sensorBias = kSensorBias;
        bag.temperature = 23.5;
        bag.humidity = 48;
        return bag;
    }
    void TearDown() override
    {
        m_pace.reset();
        m_clock.reset(); // the documents close on the real clock
        UiHooks::SetMessageBoxHandler(m_boxes);
        UiHooks::SetModalDialogHandler(m_modal);
        DocFixture::TearDown();
        CommPorts::SetTable(nullptr);
        for (CSimHost* host : {m_sensorHost.get(), m_boxHost.get(), m_unit.get()})
            host->Stop();
    }

    // The user at each dialog: a preparation's progress goes to m_onProgress, which by default lets
    // its time run out (the bag being filled meanwhile); any other dialog is confirmed.
    INT_PTR User(CDialog& d)
    {
        auto* progress = dynamic_cast<CDlgTimedProgress*>(&d);
        if (!progress)
            return IDOK;
        m_progressTexts.push_back(progress->GetText());
        m_progressDurations.push_back(progress->GetDuration());
        return m_onProgress ? m_onProgress(*progress) : RunOut(*progress);
    }
    static INT_PTR RunOut(CDlgTimedProgress& progress)
    {
        auto& loop = CMessageLoop::Instance();
        // The dialog ends on the first tick after its time.
        EXPECT_TRUE(UiPump::RunUntil(
            [&] {
                const bool over = progress.GetRemaining() == 0;
                return loop.FireDueTimers() > 0 && over;
            },
            kBound));
        return IDOK;
    }
    CDocStabilO2AirTest* NewTest()
    {
        auto* doc = dynamic_cast<CDocStabilO2AirTest*>(New(TEST_KIND_STABIL_O2_AIR));
        if (doc)
            doc->OnNewTest();
        return doc;
    }
    int Told(UINT id) const
    {
        int n = 0;
        for (const auto& box : m_answers->Boxes())
            n += box.text == Text(id);
        return n;
    }
    // Every message the user was shown, for a failure's explanation.
    std::string AllTold() const
    {
        std::string told;
        for (const auto& box : m_answers->Boxes())
            told += std::string("\n  told: ") + box.text.GetString();
        return told;
    }
    bool AnyLineOn() const { return m_box->Output(8) || m_box->Output(9) || m_box->Output(10) || m_box->Output(11); }

    int Breaths(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return doc.m_pFullBreathMap->GetBreathCount();
    }
    // Starts the test, waits for the test's own start and for 'doses' doses after the preparation,
    // and stops it; FALSE (told) when any of it did not come.
    void RunTest(CDocStabilO2AirTest& doc, int doses, const std::function<void()>& meanwhile = {})
    {
        ASSERT_TRUE(UiPump::RunUntil([&] { return Breaths(doc) >= 2; }, kBound));
        doc.OnCmdMsg(ID_TEST_TEST_START, CN_COMMAND, nullptr);
        ASSERT_TRUE(UiPump::RunUntil(
            [&] {
                if (meanwhile)
                    meanwhile();
                return doc.GetTestDoses() >= doses && !doc.AnyValveOpen();
            },
            kBound));
        doc.OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
        ASSERT_TRUE(UiPump::RunUntil([&] { return !doc.IsAcquisitionThreadRunning() && !doc.m_pErgospirometer; }, kBound));
        for (int line : {8, 9, 10, 11})
            EXPECT_FALSE(m_box->Output(line)) << "line " << line;
    }
    // The report page's texts as printed; the page is also saved as 'name' to look at.
    static std::string ReportTexts(CDocStabilO2AirTest& doc, const char* name)
    {
        const auto print = [&doc](CDC& dc) { doc.PrintStabilReport(&dc, CRect(0, 30, 797, 370)); };
        PrintedPage(CSize(827, 400), print, name);
        return PrintedTexts(CSize(827, 400), print);
    }

    std::shared_ptr<CStabilBag> m_bag;
    CCommPortOverrides m_ports;
    std::unique_ptr<CSimHost> m_unit, m_boxHost, m_sensorHost;
    CRelayBoxDevice* m_box = nullptr;
    UiHooks::ModalDialogHandler m_modal;
    UiHooks::MessageBoxHandler m_boxes;
    std::unique_ptr<VirtualClock> m_clock;
    std::unique_ptr<RealPace> m_pace;
    std::vector<CString> m_progressTexts;
    std::vector<int> m_progressDurations;
    std::function<INT_PTR(CDlgTimedProgress&)> m_onProgress;
};

} // namespace

TEST_F(DocStabilRunTest, TheBagIsPreparedAndHeldNearTheSetOxygenWhileThePatientBreathesFromIt)
{
    CDocStabilO2AirTest* doc = nullptr;
    double preparedO2 = 0, preparedVolume = 0;
    m_onProgress = [&](CDlgTimedProgress& progress) {
        const INT_PTR result = RunOut(progress);
        // The bag as the filling left it, before the patient breathes from it.
        EXPECT_TRUE(UiPump::RunUntil([&] { return doc->IsPrepared(); }, kBound));
        preparedO2 = m_bag->Oxygen();
        preparedVolume = m_bag->Volume();
        return result;
    };
    doc = NewTest();
    ASSERT_TRUE(doc);
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    ASSERT_TRUE(doc->m_bRunning) << m_answers->LastText().GetString();

    // The zero reading in room air found the sensor's bias.
    EXPECT_NEAR(doc->GetOxygenOffset(), kSensorBias, 0.051);
    // The filling ran for the estimated time, and the bag holds the set mixture.
    CStabilDosing::Settings settings;
    settings.setO2 = kSetO2;
    settings.airFlow = kAirFlow;
    settings.oxygenFlow = kOxygenFlow;
    settings.prepareVolume = kBagVolume;
    const int seconds = CStabilDosing(settings).FillingSeconds();
    ASSERT_EQ(m_progressTexts.size(), 1u);
    CString expected;
    expected.Format("Preparing inhalation mixture (%d min., %d sec.). ", seconds / 60, seconds % 60);
    EXPECT_EQ(m_progressTexts[0], expected);
    EXPECT_EQ(m_progressDurations[0], seconds * 1000);
    EXPECT_EQ(doc->GetState(), CDocStabilO2AirTest::ST_OXYGEN_PREPARED);
    EXPECT_NEAR(preparedO2, kSetO2, 1.5);
    EXPECT_NEAR(preparedVolume, kBagVolume, 1.0);

    // The test: every accepted breath takes its volume out of the bag, and the lines dose it again.
    // While a dose runs the bag passes through richer and leaner mixtures; between doses, what the
    // patient breathes, it is back near the set oxygen.
    double low = 100, high = 0;
    RunTest(*doc, 4, [&] {
        if (!m_box->Output(8) && !m_box->Output(9) && !m_box->Output(10)) {
            const double o2 = m_bag->Oxygen();
            low = std::min(low, o2);
            high = std::max(high, o2);
        }
    });
    EXPECT_GT(low, kSetO2 - 2.5);
    EXPECT_LT(high, kSetO2 + 2.5);
    EXPECT_FALSE(doc->GetDoser()->IsLost());

    // The rows carry the mixture's values; the report shows how steady it was.
    const CStabilStatistics stats = doc->ComputeStabilStatistics();
    EXPECT_NEAR(stats.O2().mean, kSetO2, 2.0);
    EXPECT_LT(stats.O2().relative, 5.0);
    EXPECT_DOUBLE_EQ(stats.Temperature().mean, 23.5);
    EXPECT_DOUBLE_EQ(stats.Humidity().mean, 48);
    // The breaths themselves carry what the patient breathed in, not only the rows.
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const CBreathMap& breaths = doc->m_pFullBreathMap->GetWorkingMap();
        ASSERT_GT(breaths.GetSize(), 0);
        EXPECT_NEAR(breaths.GetSample(breaths.GetSize() - 1)->GetField(CSample::InspiredO2), kSetO2, 3.0);
    }
    const std::string report = ReportTexts(*doc, "stabil_run_report.png");
    CString actual;
    actual.Format("\"O2 concentration [%%]: %.0f +/- %.0f %%\"", stats.O2().mean, stats.O2().relative);
    EXPECT_NE(report.find(actual.GetString()), std::string::npos) << report;
}

// Air stabilisation: the heater warms the air, the humidifier of line 8 wets it, and the device
// holds the bag near the set temperature and humidity by the heater and by diverting the air past
// the humidifier.
class DocStabilAirRunTest : public DocStabilRunTest {
protected:
    static constexpr double kSetTemperature = 24, kSetHumidity = 55;
    void SetUp() override
    {
        DocStabilRunTest::SetUp();
        CVamberApp& app = App();
        app.m_nStabilMethod = CDocStabilO2AirTest::METHOD_AIR;
        app.m_dStabilAirTemperature = kSetTemperature;
        app.m_dStabilAirHumid = kSetHumidity;
        app.m_nHeaterPrepareTime = 2;
        app.SerialSettings(FALSE);
    }
    CStabilBag::Settings BagSettings() const override
    {
        CStabilBag::Settings bag = DocStabilRunTest::BagSettings();
        bag.temperature = 20;
        bag.humidity = 40;
        bag.heatedAir = 30;
        bag.humidifiedAir = 75;
        bag.coolingSeconds = 300;
        return bag;
    }
};

TEST_F(DocStabilAirRunTest, TheBagIsWarmedAndWettedNearTheSetValuesAndTheReportShowsThem)
{
    CDocStabilO2AirTest* doc = NewTest();
    ASSERT_TRUE(doc);
    bool diverted = false, heaterOff = false;
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    ASSERT_TRUE(doc->m_bRunning) << m_answers->LastText().GetString();
    ASSERT_EQ(m_progressTexts.size(), 2u);
    EXPECT_EQ(m_progressTexts[0], CString("Heater prepare (2 seconds)."));
    EXPECT_EQ(doc->GetState(), CDocStabilO2AirTest::ST_AIR_PREPARED);

    RunTest(*doc, 3, [&] {
        diverted = diverted || m_box->Output(9);
        heaterOff = heaterOff || (m_box->Output(8) && !m_box->Output(11));
    });
    // Both controls had work: the wet air was led past the humidifier, the warm air cooled.
    EXPECT_TRUE(diverted);
    EXPECT_TRUE(heaterOff);

    const CStabilStatistics stats = doc->ComputeStabilStatistics();
    EXPECT_NEAR(stats.O2().mean, 21.0, 1e-9) << "air: the oxygen is not measured";
    EXPECT_NEAR(stats.Temperature().mean, kSetTemperature, 3.0);
    // The humidity is steered only while a dose runs, by a mean of the last readings that lags the
    // bag: it stays between the room's and the humidifier's, above the set value.
    EXPECT_GT(stats.Humidity().mean, kSetHumidity - 5);
    EXPECT_LT(stats.Humidity().mean, 75 - 3);
    EXPECT_LT(stats.Temperature().relative, 15.0);
    EXPECT_LT(stats.Humidity().relative, 20.0);
    const std::string report = ReportTexts(*doc, "stabil_air_run_report.png");
    for (const char* line : {"Stabilisation method - air stabilisation.", "Air temperature [C]: 24\"",
                             "Air humid [%]: 55\""})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    CString actual;
    actual.Format("\"Air temperature [C]: %.0f +/- %.0f %%\"", stats.Temperature().mean, stats.Temperature().relative);
    EXPECT_NE(report.find(actual.GetString()), std::string::npos) << report;
    actual.Format("\"Air humid [%%]: %.0f +/- %.0f %%\"", stats.Humidity().mean, stats.Humidity().relative);
    EXPECT_NE(report.find(actual.GetString()), std::string::npos) << report;
}

TEST_F(DocStabilRunTest, AirIsPreparedAfterTheHeatersWarmUpAndACancelledPreparationStartsNothing)
{
    CVamberApp& app = App();
    app.m_nStabilMethod = CDocStabilO2AirTest::METHOD_AIR;
    app.m_nHeaterPrepareTime = 0;
    app.SerialSettings(FALSE);
    bool heaterOnInWarmUp = false, airOnInFilling = false;
    m_onProgress = [&](CDlgTimedProgress& progress) -> INT_PTR {
        if (m_progressTexts.size() == 1) {
            // The warm-up is shown even when it takes no time.
            heaterOnInWarmUp = UiPump::RunUntil([&] { return m_box->Output(11); }, kBound);
            return RunOut(progress);
        }
        airOnInFilling = UiPump::RunUntil([&] { return m_box->Output(8); }, kBound);
        return IDCANCEL;
    };
    CDocStabilO2AirTest* doc = NewTest();
    ASSERT_TRUE(doc);
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    EXPECT_FALSE(doc->m_bRunning);
    ASSERT_EQ(m_progressTexts.size(), 2u);
    EXPECT_EQ(m_progressTexts[0], CString("Heater prepare (0 seconds)."));
    EXPECT_EQ(m_progressDurations[0], 0);
    // 10 L at 60 L/min.
    EXPECT_EQ(m_progressTexts[1], CString("Preparing inhalation mixture (0 min., 10 sec.). "));
    EXPECT_EQ(m_progressDurations[1], 10000);
    EXPECT_TRUE(heaterOnInWarmUp);
    EXPECT_TRUE(airOnInFilling);
    EXPECT_FALSE(AnyLineOn());
    EXPECT_FALSE(doc->IsPrepared());
    EXPECT_EQ(Told(IDS_STABILISATION_COMM_ERROR), 0);
}

TEST_F(DocStabilRunTest, ADeviceThatStopsAnsweringHasItsLinesClosedAndIsToldOnce)
{
    m_onProgress = [&](CDlgTimedProgress&) -> INT_PTR {
        // The first half of the bag is being dosed when the relay box goes quiet.
        EXPECT_TRUE(UiPump::RunUntil([&] { return m_box->Output(10); }, kBound));
        m_boxHost->InjectFault(SimFault::Silence(-1));
        EXPECT_TRUE(UiPump::RunUntil([&] { return Told(IDS_STABILISATION_COMM_ERROR) > 0; }, kBound));
        return IDCANCEL;
    };
    CDocStabilO2AirTest* doc = NewTest();
    ASSERT_TRUE(doc);
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    EXPECT_FALSE(doc->m_bRunning);
    EXPECT_TRUE(doc->GetDoser()->IsLost()) << AllTold();
    // The box took the closing commands, though it acknowledged none of them.
    EXPECT_FALSE(AnyLineOn());
    UiPump::Pump();
    EXPECT_EQ(Told(IDS_STABILISATION_COMM_ERROR), 1);
}

TEST_F(DocStabilRunTest, AControlPortThatCannotBeOpenedRefusesTheStart)
{
    App().m_nStabilCtrlPort = int(kSimPort + 4); // nothing there
    App().SerialSettings(FALSE);
    CDocStabilO2AirTest* doc = NewTest();
    ASSERT_TRUE(doc);
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    EXPECT_FALSE(doc->m_bRunning);
    EXPECT_EQ(Told(IDS_PORT_INIT_FAILED), 1);
    EXPECT_EQ(Told(IDS_STABILISATION_COMM_ERROR), 0);
    EXPECT_TRUE(m_progressTexts.empty());
}
