// The demo (scripts/demo) as its laboratory sets it up: the simulators of vamber-lab-sim on its
// ports, its settings and its sample patient, the program started as the Pelvar bridge starts it.
// Once the patient is confirmed the test opens and starts without anyone writing a programme, fills
// its control phase and goes on into the exercise. The unit breathes 40 times faster than it stamps.
#include "DayInTheLab.h"

#include "DemoLab.h"
#include "SimCatalog.h"

namespace {

class DemoInTheLab : public DayInTheLab {
protected:
    // The newest row's value of row value 'value'.
    double Newest(CVamberDoc& doc, int value)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const int rows = doc.m_pFullBreathMap->GetSize();
        return rows > 0 ? (*doc.m_pFullBreathMap->GetRecord(rows - 1))[value] : NO_VALUE;
    }
};

TEST_F(DemoInTheLab, TheSamplePatientsTestStartsWithoutAProgrammeAndRecordsRestAndExercise)
{
    SimOptions options = DemoLab::UnitOptions();
    options.speed = 40;
    for (const DemoLab::Device& device : DemoLab::Devices()) {
        std::string error;
        std::unique_ptr<ISimDevice> simulator = SimCatalog::Make(device.name, options, error);
        ASSERT_NE(simulator, nullptr) << error;
        Plug(device.com, std::move(simulator));
    }
    DemoLab::CChangedSettings settings;
    ASSERT_TRUE(DemoLab::SetUpVamber(settings));
    ASSERT_TRUE(DemoLab::WriteSamplePatient());

    // The patient confirmed; the start that follows asks only what a start of a test asks.
    ModalScript start;
    start.Then([](CDialog&, DialogDriver& driver) { driver.PressOk(); });
    start.Then([](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_METABOLISM_ANALYSE));
        driver.PressOk();
    });
    start.Then(WaitOut(IDD_VENTILATION, 30000));
    start.Then([this](CDialog& dialog, DialogDriver& driver) { WaitOut(IDD_ZEROING, App().m_nZeroGasTime)(dialog, driver); });
    LabUser& user = StartProgram({"-SmartSoft"});
    CVamberDoc* doc = ActiveTest();
    ASSERT_NE(doc, nullptr) << BoxTexts().GetString();
    EXPECT_NE(user.Title().Find("Nowak"), -1) << user.Title().GetString();
    ASSERT_TRUE(UiPump::RunUntil([&] { return bool(doc->m_bRunning) || start.Done(); }));
    ASSERT_TRUE(UiPump::RunUntil([&] { return bool(doc->m_bRunning); })) << BoxTexts().GetString();
    EXPECT_TRUE(start.Done()) << BoxTexts().GetString();
    CString noPhases;
    noPhases.LoadString(IDS_NO_TEST_PHASES);
    EXPECT_EQ(BoxTexts().Find(noPhases), -1) << BoxTexts().GetString();
    // The ECG program that started the test drives the load; the laboratory's driven bicycle stays
    // configured.
    EXPECT_EQ(App().m_nErgometrCooperationMode, 0);
    EXPECT_EQ(App().ConfiguredCooperationMode(), 2);

    // The control phase fills the table.
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; })) << BoxTexts().GetString();
    EXPECT_TRUE(App().m_nState & VS_CONTROL_PHASE);
    EXPECT_GT(user.TableRows(), CTableView::HeaderRows);
    EXPECT_GT(Newest(*doc, CRecord::VO2), 0);

    // "Test Start" ends it; the exercise goes on recording.
    ASSERT_TRUE(user.Choose({"Test", "Test Start"})) << user.Why();
    ASSERT_TRUE(UiPump::RunUntil([&] { return !(App().m_nState & VS_CONTROL_PHASE); }));
    const int atRest = Rows(*doc);
    ASSERT_TRUE(UiPump::RunUntil([&] { return Rows(*doc) >= atRest + 10; }, std::chrono::seconds(60)))
        << Rows(*doc) << " rows, " << atRest << " at rest";
    EXPECT_TRUE(doc->m_bRunning);
    EXPECT_GT(Newest(*doc, CRecord::VO2), 0);
    EXPECT_GT(Newest(*doc, CRecord::HR), 0);
}

} // namespace
