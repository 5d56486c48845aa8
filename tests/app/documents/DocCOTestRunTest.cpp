// A cardiac-output test run whole against the simulated measuring unit and a relay box on its own
// port: the blood values asked at the start, the filling through the CO2 valve, rebreathing phases
// ended by the plateau check and by the stop, the choice of a phase, the values computed, and the
// saved test opened again; and a test whose patient rebreathes during an exercise programme, which
// is evaluated as an exercise test as well.
#include "DocFixture.h"
#include "ExerciseFixture.h"

#include "documents/CardiacOutput.h"
#include "documents/DocCOTest.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/NoValue.h"
#include "documents/dialogs/DlgChooseRBPhase.h"
#include "documents/dialogs/DlgGasConcentration.h"
#include "documents/dialogs/DlgSetActualValues.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "PrintedPage.h"
#include "SimulatedUnitSetup.h"
#include "measure/unit/UnitCommands.h"
#include "support/UiPump.h"
#include "ui/UiHooks.h"

#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"
#include "RebreathingBreaths.h"
#include "RelayBoxDevice.h"

namespace {

constexpr INT_PTR kStillOpen = -5;
constexpr DWORD kBoxPort = kSimPort + 2;
constexpr int kValve = 2, kSensorA = 5, kSensorB = 6;

CBreathGenerator RestingSubject()
{
    SimExerciseProtocol protocol;
    protocol.restSeconds = 600;
    protocol.warmUpSeconds = 0;
    protocol.rampSeconds = 0;
    protocol.recoverySeconds = 0;
    return CBreathGenerator(protocol, SimSubject{}, SimAmbient{760, 22}, 0.02, 7);
}

class DocCOTestRunTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        SetUpForSimulatedUnit(app);
        app.m_nCOCtrlPort = int(kBoxPort);
        app.m_strCOCtrlCO2Valve = "2";
        app.m_strCOCtrlGasSensor = "5 6";
        app.m_nCORBMaxBreaths = 6;
        app.m_nCORBMaxUnevenness = 10;
        app.SerialSettings(FALSE);

        auto box = std::make_unique<CRelayBoxDevice>();
        m_box = box.get();
        m_boxHost = std::make_unique<CSimHost>(std::move(box));
        // The patient rebreathes while the gas sensor is on.
        CMeasuringUnitDevice::Options options;
        options.breathSpeedUp = SpeedUp();
        options.breathingAfterZeroing = true;
        auto breaths = std::make_shared<CRebreathingBreaths>(std::make_shared<CGeneratedBreaths>(Breathing(), false),
                                                             [box = m_box] { return box->Output(kSensorA); });
        m_unit = std::make_unique<CSimHost>(std::make_unique<CMeasuringUnitDevice>(breaths, options));
        m_unit->Start();
        m_boxHost->Start();
        m_ports.Set(int(kSimPort), m_unit->SlavePath());
        m_ports.Set(int(kBoxPort), m_boxHost->SlavePath());
        CommPorts::SetTable(&m_ports);
        m_modal = UiHooks::SetModalDialogHandler([this](CDialog& d) { return User(d); });
    }
    void TearDown() override
    {
        UiHooks::SetModalDialogHandler(m_modal);
        DocFixture::TearDown();
        CommPorts::SetTable(nullptr);
        m_boxHost->Stop();
        m_unit->Stop();
    }

    // What the patient breathes: the breaths of a test at rest unless a test says otherwise.
    virtual CBreathGenerator Breathing() const { return RestingSubject(); }
    virtual int SpeedUp() const { return 20; }

    // The gas mixture prepared (the user stops the filling), then one rebreathing phase that the
    // worker ends.
    void PrepareAndRebreathe(CDocCOTest& doc)
    {
        doc.OnCmdMsg(ID_CO_PREPARE_GAS_MIXTURE, CN_COMMAND, nullptr);
        ASSERT_TRUE(UiPump::RunUntil([&] { return doc.GetState() == CDocCOTest::ST_READY; }));
        const int before = Phases(doc);
        doc.OnCmdMsg(ID_CO_REBREATHING_PHASE, CN_COMMAND, nullptr);
        ASSERT_TRUE(UiPump::RunUntil([&] { return Phases(doc) == before + 1; }));
    }

    // The user at each dialog of the test.
    INT_PTR User(CDialog& d)
    {
        if (dynamic_cast<CDlgSetActualValues*>(&d)) {
            ++m_bloodAsked;
            return IDOK;
        }
        if (dynamic_cast<CDlgGasConcentration*>(&d)) {
            m_valveOnWhileFilling = m_box->Output(kValve);
            return IDCANCEL; // "STOP"
        }
        if (auto* choose = dynamic_cast<CDlgChooseRBPhase*>(&d)) {
            m_trialRows = choose->GetGrid().GetRows() - 1;
            choose->GetGrid().SetRow(1);
            choose->GetGrid().OnClick();
            DialogDriver(d).PressOk();
            return kStillOpen;
        }
        return IDOK;
    }

    int Breaths(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return doc.m_pFullBreathMap->GetBreathCount();
    }
    // Ink near the right margin, where only the table's row lines reach.
    static int RowLines(const QImage& page)
    {
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            dark += qGray(page.pixel(760, y)) < 128;
        return dark;
    }
    int Phases(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return int(doc.m_pFullBreathMap->m_rebreathingPhases.GetSize());
    }

    CCommPortOverrides m_ports;
    std::unique_ptr<CSimHost> m_unit;
    std::unique_ptr<CSimHost> m_boxHost;
    CRelayBoxDevice* m_box = nullptr;
    UiHooks::ModalDialogHandler m_modal;
    int m_bloodAsked = 0;
    bool m_valveOnWhileFilling = false;
    long m_trialRows = 0;
};

// The patient rests for 4 minutes, works at 100 W for 5 and recovers for 2, the unit breathing it
// 40 times faster than it was breathed.
class DocCOTestExerciseRunTest : public DocCOTestRunTest {
protected:
    static constexpr int RestSeconds = 240, WorkSeconds = 300, RecoverySeconds = 120;

    void SetUp() override
    {
        DocCOTestRunTest::SetUp();
        App().m_nLoadType = 0; // a treadmill: its phases are speed and grade
        App().SerialSettings(FALSE);
    }

    CBreathGenerator Breathing() const override
    {
        const SimExerciseProtocol work{.restSeconds = RestSeconds, .warmUpSeconds = WorkSeconds, .warmUpLoad = 100,
                                       .rampSeconds = 0, .recoverySeconds = RecoverySeconds + 30};
        return CBreathGenerator(work, SimSubject{}, SimAmbient{760, 22}, 0.02, 11);
    }
    int SpeedUp() const override { return 40; }
    static double LastRowTime(CVamberDoc& doc)
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        const CFullBreathMap& map = *doc.m_pFullBreathMap;
        return map.GetSize() > 0 ? map.GetParamValue(map.GetSize() - 1, CVamberDoc::P_TIME) : -1;
    }
};

} // namespace

// The patient rebreathes during the work of an exercise programme: the end of the test computes
// the cardiac output of the phase and, as for any exercise test, the oxygen debt, the O2 kinetics
// and the energy at rest and at work that the summary and calorimetry pages print.
TEST_F(DocCOTestExerciseRunTest, RebreathingDuringExerciseGivesTheOxygenDebtAndTheEnergy)
{
    using Self = DocCOTestExerciseRunTest;
    auto* doc = dynamic_cast<CDocCOTest*>(New(TEST_KIND_CARDIAC_OUTPUT));
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    doc->m_pPhaseData->SetProjectedPhases(
        {ConstantPhase(RestSeconds, 0), TreadmillPhase(WorkSeconds, 5.0, 8.0), ConstantPhase(RecoverySeconds, 0)});
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    ASSERT_TRUE(doc->m_bRunning) << m_answers->LastText().GetString();
    ASSERT_TRUE(UiPump::RunUntil([&] { return Breaths(*doc) >= 3; }));
    doc->OnCmdMsg(ID_TEST_TEST_START, CN_COMMAND, nullptr);

    // A treadmill: its belt's speed and grade go into the breaths as a link that reports them puts
    // them there (under the lock the acquisition takes), 5 km/h at 8 % for the work, stopped in the
    // recovery; no load. Rebreathing early in the work, before the minutes whose means give its
    // energy and its last stage.
    const auto breatheUntil = [&](double seconds) {
        return UiPump::RunUntil([&] { return Self::LastRowTime(*doc) >= seconds; }, std::chrono::seconds(60));
    };
    const auto setBelt = [&](double speed, double grade) {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        doc->m_pFullBreathMap->SetErgometerState(0, speed, grade);
    };
    ASSERT_TRUE(breatheUntil(RestSeconds));
    setBelt(5.0, 8.0);
    ASSERT_TRUE(breatheUntil(RestSeconds + 90));
    PrepareAndRebreathe(*doc);
    ASSERT_TRUE(breatheUntil(RestSeconds + WorkSeconds));
    setBelt(0, 0);
    ASSERT_TRUE(breatheUntil(RestSeconds + WorkSeconds + RecoverySeconds));
    doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    const std::vector<CPhase> run = doc->m_pPhaseData->GetRealPhases();
    ASSERT_EQ(3u, run.size()) << "rest, work and recovery as run";
    EXPECT_EQ(5.0, run[1].m_dStartSpeed);

    // The phase's values are computed (their worth at rest is the other run's; here the unit's
    // pace outruns the gas sensor's switching by several breaths).
    ASSERT_EQ(doc->GetResults().size(), size_t(CDocCOTest::kReportRows));
    EXPECT_NE(doc->GetResults()[0], NO_VALUE) << "the stability rows before the phase";

    // The oxygen debt: O2 above rest during the work and the recovery.
    EXPECT_NE(NO_VALUE, doc->m_oxygenDebt.vo2T);
    EXPECT_GT(doc->m_oxygenDebt.vo2L, 0.0);
    EXPECT_GT(doc->m_oxygenDebt.vo2R, 0.0);
    EXPECT_GT(doc->m_oxygenDebt.veL, 0.0);
    // The kinetics of the work: the steady uptake of the model at its 100 W, halved in the
    // recovery and reached with a time constant.
    EXPECT_NEAR(1.3, doc->m_dLastStageVO2, 0.1);
    EXPECT_GT(doc->m_nVO2HalfTime, 0);
    EXPECT_GE(doc->m_nVO2TimeConstant, 0);

    // The energy of the rest and of the work, by the test's method.
    EXPECT_EQ(1, doc->m_nRestEnergyResult);
    EXPECT_EQ(1, doc->m_nExerciseEnergyResult);
    EXPECT_GT(doc->m_dRestEnergy, 0.0);
    EXPECT_GT(doc->m_dExerciseEnergy, 2 * doc->m_dRestEnergy);
}

TEST_F(DocCOTestRunTest, FillingRebreathingAndTheChosenPhasesValues)
{
    auto* doc = dynamic_cast<CDocCOTest*>(New(TEST_KIND_CARDIAC_OUTPUT));
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    EXPECT_TRUE(doc->GetCOFrame()) << "every cardiac-output window has its CO chart";
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    ASSERT_TRUE(doc->m_bRunning) << m_answers->LastText().GetString();
    EXPECT_EQ(m_bloodAsked, 1);
    ASSERT_TRUE(UiPump::RunUntil([&] { return Breaths(*doc) >= 3; }));
    doc->OnCmdMsg(ID_TEST_TEST_START, CN_COMMAND, nullptr);

    // The mixture: the worker opens the CO2 valve and the gas sensor, the user stops the filling.
    doc->OnCmdMsg(ID_CO_PREPARE_GAS_MIXTURE, CN_COMMAND, nullptr);
    ASSERT_TRUE(UiPump::RunUntil([&] { return doc->GetState() == CDocCOTest::ST_READY; }));
    EXPECT_TRUE(m_valveOnWhileFilling);
    EXPECT_FALSE(m_box->Output(kValve));
    EXPECT_FALSE(doc->IsCO2ValveOn());

    // Stable breathing, then a rebreathing phase that the worker ends (a plateau, or at most six
    // breaths), with the gas sensor on meanwhile.
    ASSERT_TRUE(UiPump::RunUntil([&] { return Breaths(*doc) >= 12; }));
    doc->OnCmdMsg(ID_CO_REBREATHING_PHASE, CN_COMMAND, nullptr);
    const int start = doc->GetRebreathingStart();
    EXPECT_TRUE(m_box->Output(kSensorA) && m_box->Output(kSensorB));
    ASSERT_TRUE(UiPump::RunUntil([&] { return Phases(*doc) == 1; }));
    EXPECT_EQ(doc->GetState(), CDocCOTest::ST_READY);
    EXPECT_FALSE(m_box->Output(kSensorA) || m_box->Output(kSensorB));
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const COnLineRange phase = doc->m_pFullBreathMap->m_rebreathingPhases[0];
        EXPECT_EQ(phase.first, start);
        EXPECT_GE(phase.last - phase.first, CDocCOTest::kPlateauBreaths);
        EXPECT_LE(phase.last - phase.first, 7);
    }

    // A second phase left open when the user stops: it is recorded up to the newest breath.
    ASSERT_TRUE(UiPump::RunUntil([&] { return Breaths(*doc) >= start + 20; }));
    doc->OnCmdMsg(ID_CO_REBREATHING_PHASE, CN_COMMAND, nullptr);
    ASSERT_TRUE(UiPump::RunUntil([&] { return doc->GetState() == CDocCOTest::ST_REBREATHING; }));
    doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    EXPECT_EQ(Phases(*doc), 2);
    EXPECT_EQ(m_trialRows, 2);
    EXPECT_EQ(doc->m_pFullBreathMap->m_nRebreathingPhase, 0);
    EXPECT_FALSE(doc->GetCOFrame());
    EXPECT_FALSE(m_box->Output(kSensorA) || m_box->Output(kSensorB) || m_box->Output(kValve));

    // The values of the first phase, with the blood values proposed for the (female) patient.
    const std::vector<double> results = doc->GetResults();
    ASSERT_EQ(results.size(), size_t(CDocCOTest::kReportRows));
    ASSERT_EQ(doc->GetPredicted().size(), size_t(CDocCOTest::kReportRows));
    // The unit sends long frames for this test: the breaths before the phase carry end-tidal CO2
    // (the generator's is 1.25 times the expired CO2) and are stability rows.
    EXPECT_EQ(doc->m_pBreathMap->GetCriteria().kind, UNIT_CMD_START_CABLE_LONG);
    ASSERT_NE(results[0], NO_VALUE) << "no stability rows before the phase";
    EXPECT_GT(results[10], 2.0); // FeCO2
    EXPECT_NEAR(results[0], 1.25 * results[10], 0.3);
    EXPECT_GT(results[1], 0); // PaCO2
    // The rebreathed CO2 rose above the end-tidal CO2 towards the mixed-venous: a cardiac output
    // of a resting adult (without an oximeter the contents themselves stay empty).
    EXPECT_GT(results[6], results[0]); // FvCO2
    EXPECT_GT(results[18], 2.0); // Qa
    EXPECT_LT(results[18], 20.0);
    EXPECT_EQ(results[8], NO_VALUE); // SpO2
    EXPECT_DOUBLE_EQ(results[3], CDlgSetActualValues::kHbFemale);
    EXPECT_DOUBLE_EQ(results[4], 7.4);
    EXPECT_DOUBLE_EQ(results[5], 37.0);

    // The report page shows the table of the values, not a message instead of it.
    const QImage page = PrintedPage(
        CSize(827, 1169), [&](CDC& dc) { doc->PrintCOReport(&dc, CRect(0, 30, 797, 1139)); }, "documents-co-run-report.png");
    EXPECT_GE(RowLines(page), CDocCOTest::kReportRows);

    // Saved and opened again: the blood values are asked for once more, and the values are the same.
    const CString path = doc->GetPathName();
    ASSERT_FALSE(path.IsEmpty());
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->OnCloseDocument();
    m_bloodAsked = 0;
    auto* again = dynamic_cast<CDocCOTest*>(Open(TEST_KIND_CARDIAC_OUTPUT, path));
    ASSERT_TRUE(again) << m_answers->LastText().GetString();
    EXPECT_EQ(m_bloodAsked, 1);
    ASSERT_EQ(again->GetResults().size(), results.size());
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_NEAR(again->GetResults()[i], results[i], 1e-9) << "row " << i + 1;
}

TEST_F(DocCOTestRunTest, ABadOutputListRefusesTheStart)
{
    App().m_strCOCtrlGasSensor = "5 65";
    auto* doc = dynamic_cast<CDocCOTest*>(New(TEST_KIND_CARDIAC_OUTPUT));
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    App().m_strCOCtrlGasSensor = "5 65";
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    EXPECT_FALSE(doc->m_bRunning);
    EXPECT_EQ(m_bloodAsked, 0);
    EXPECT_NE(m_answers->LastText().Find("Ctrl4 - Gas Sensor"), -1) << m_answers->LastText().GetString();
    EXPECT_NE(m_answers->LastText().Find("65"), -1);
}
