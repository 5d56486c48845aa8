// The cardiac-output document's procedure without a unit: the rebreathing command in each state,
// the worker's steps, the plateau check and the breath limit, the filling time, the output lists.
#include "DocFixture.h"
#include "PrintedPage.h"

#include "documents/COControlOutputs.h"
#include "documents/DocCOTest.h"
#include "measure/rows/FullBreathMap.h"
#include "documents/dialogs/DlgGasConcentration.h"

#include "../../../resources/Vamber/resource.h"
#include "support/UiPump.h"
#include "ui/DC.h"
#include "ui/UiHooks.h"

#include <QImage>

namespace {

class DocCOTestTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        m_modal = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDOK; });
        m_doc = dynamic_cast<CDocCOTest*>(New(TEST_KIND_CARDIAC_OUTPUT));
        ASSERT_TRUE(m_doc);
        App().m_nState |= VS_ACQUISITION; // the commands act while a test runs
    }
    void TearDown() override
    {
        App().m_nState &= ~VS_ACQUISITION;
        UiHooks::SetModalDialogHandler(m_modal);
        DocFixture::TearDown();
    }
    // A breath of 'co2' % CO2 in the working map.
    void AddBreath(double co2)
    {
        CSample breath;
        breath.SetMeasured(CSample::CO2, co2 / CSample::GasStep);
        CSingleLock lock(&App().m_csShared, TRUE);
        m_doc->m_pFullBreathMap->GetWorkingMap().AddCopy(breath);
    }
    void Command(UINT id) { m_doc->OnCmdMsg(id, CN_COMMAND, nullptr); }
    int Phases() const { return int(m_doc->m_pFullBreathMap->m_rebreathingPhases.GetSize()); }
    // Begins a phase and lets the worker take it up.
    void BeginPhase()
    {
        Command(ID_CO_REBREATHING_PHASE);
        ASSERT_EQ(m_doc->GetState(), CDocCOTest::ST_REBREATHE);
        m_doc->COStep();
        ASSERT_EQ(m_doc->GetState(), CDocCOTest::ST_REBREATHING);
    }

    CDocCOTest* m_doc = nullptr;
    UiHooks::ModalDialogHandler m_modal;
};

} // namespace

TEST(DocCOTestPlateau, TheNewestBreathWithinTheUnevennessOfTheMean)
{
    const struct {
        double mean, last;
        bool plateau;
    } cases[] = {{5.0, 5.5, true}, {5.0, 5.6, false}, {5.0, 4.5, true}, {5.0, 4.4, false}, {0.0, 0.0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CDocCOTest::IsPlateau(c.mean, c.last, 10), c.plateau) << c.mean << " " << c.last;
}

TEST(DocCOTestOutputs, ListsAreReadStrictly)
{
    const struct {
        const char* text;
        bool ok;
        std::vector<int> outputs;
        const char* bad;
    } cases[] = {
        {"", true, {}, ""},          {"2", true, {2}, ""},     {" 5  6 ", true, {5, 6}, ""},
        {"0 64", true, {0, 64}, ""}, {"65", false, {}, "65"},  {"5,6", false, {}, "5,6"},
        {"-1", false, {}, "-1"},     {"3 x", false, {}, "x"},  {"007", false, {}, "007"},
    };
    for (const auto& c : cases) {
        std::vector<int> outputs;
        CString bad;
        EXPECT_EQ(bool(CCOControlOutputs::Parse(c.text, outputs, bad)), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(outputs, c.outputs) << c.text;
        else
            EXPECT_EQ(bad, CString(c.bad)) << c.text;
    }
}

TEST_F(DocCOTestTest, TheDefaultFillingLastsFiftyMinutes)
{
    App().m_dCOPrepareVolume = 50.0;
    App().m_dCOCO2Flow = 1.0;
    EXPECT_EQ(CDocCOTest::GetFillingSeconds(), 3000);
    CString text;
    text.Format(IDS_CO_FILLING, CDocCOTest::GetFillingSeconds());
    EXPECT_EQ(text, CString("Filling gas mixture (3000 seconds)."));
}

TEST_F(DocCOTestTest, TheRebreathingCommandBeginsAPhaseInAnyStateButRebreathing)
{
    AddBreath(4.0);
    AddBreath(4.0);
    // State 0: a phase begins from the newest breath, without a prepared mixture.
    BeginPhase();
    EXPECT_EQ(m_doc->GetRebreathingStart(), 1);
    AddBreath(5.0);
    // State 6: the phase ends at the newest breath.
    Command(ID_CO_REBREATHING_PHASE);
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_READY);
    ASSERT_EQ(Phases(), 1);
    EXPECT_EQ(m_doc->m_pFullBreathMap->m_rebreathingPhases[0].first, 1);
    EXPECT_EQ(m_doc->m_pFullBreathMap->m_rebreathingPhases[0].last, 2);
    // State 4, then 5 (not yet taken up by the worker): each begins a phase.
    Command(ID_CO_REBREATHING_PHASE);
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_REBREATHE);
    Command(ID_CO_REBREATHING_PHASE);
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_REBREATHE);
    // State 2 (a mixture requested): the same.
    Command(ID_CO_PREPARE_GAS_MIXTURE);
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_PREPARE);
    Command(ID_CO_REBREATHING_PHASE);
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_REBREATHE);
    EXPECT_EQ(Phases(), 1);
}

TEST_F(DocCOTestTest, TheWorkerFillsWithTheValveOpenAndGoesOnWhenTheFillingEnds)
{
    bool filling = false;
    UiHooks::SetModalDialogHandler([&](CDialog& d) -> INT_PTR {
        filling = dynamic_cast<CDlgGasConcentration*>(&d) && m_doc->IsCO2ValveOn() && m_doc->IsGasSensorOn();
        return IDCANCEL; // "STOP"
    });
    Command(ID_CO_PREPARE_GAS_MIXTURE);
    m_doc->COStep();
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_FILLING);
    m_doc->COStep();
    EXPECT_TRUE(filling);
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_READY);
    EXPECT_FALSE(m_doc->IsCO2ValveOn());
    EXPECT_FALSE(m_doc->IsGasSensorOn());
}

TEST_F(DocCOTestTest, APlateauEndsThePhaseOnceFromTheThirdBreath)
{
    App().m_nCORBMaxUnevenness = 10;
    AddBreath(4.0);
    BeginPhase();
    AddBreath(5.0);
    AddBreath(5.5); // two breaths: too few to judge
    m_doc->COStep();
    UiPump::Pump();
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_REBREATHING);
    AddBreath(5.6); // mean 5.25, 5.6 within 10 %
    m_doc->COStep();
    m_doc->COStep(); // nothing new: no second request
    UiPump::Pump();
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_READY);
    EXPECT_EQ(Phases(), 1);
}

TEST_F(DocCOTestTest, TheBreathLimitEndsThePhaseAtTheBreathAfterIt)
{
    App().m_nCORBMaxBreaths = 20;
    App().m_nCORBMaxUnevenness = 1;
    AddBreath(4.0);
    BeginPhase();
    for (int i = 1; i <= 20; ++i) {
        AddBreath(i % 2 ? 3.0 : 6.0); // never level
        m_doc->COStep();
    }
    UiPump::Pump();
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_REBREATHING) << "20 breaths are allowed";
    AddBreath(3.0);
    m_doc->COStep();
    UiPump::Pump();
    EXPECT_EQ(m_doc->GetState(), CDocCOTest::ST_READY);
    ASSERT_EQ(Phases(), 1);
    EXPECT_EQ(m_doc->m_pFullBreathMap->m_rebreathingPhases[0].last, 21);
}

// ------------------------------------------------------------------------------- values and report

namespace {

// Breaths of 3 s: 'stable' of steady breathing (5.5 % end-tidal CO2, 4 % mixed), then 'rebreathing'
// in which the expired CO2 climbs towards 8 %.
void AddTest(CFullBreathMap& map, int stable, int rebreathing)
{
    for (int i = 0; i < stable + rebreathing; ++i) {
        const bool rb = i >= stable;
        CSample b;
        const double t = 3.0 * i;
        b.SetMeasured(CSample::StartMinute, int(t) / 60);
        b.SetMeasured(CSample::StartSecond, int(t) % 60);
        b.SetMeasured(CSample::EndMinute, int(t + 3) / 60);
        b.SetMeasured(CSample::EndSecond, int(t + 3) % 60);
        b.SetMeasured(CSample::VolumeLow, 205); // 2 L
        b.SetMeasured(CSample::VolumeHigh, 0);
        b.SetMeasured(CSample::HeartRate, 120);
        b.SetMeasured(CSample::O2, (20.9 - 16.5) / CSample::GasStep); // the O2 deficit
        b.SetMeasured(CSample::CO2, (rb ? 8.0 : 4.0) / CSample::GasStep);
        b.SetMeasured(CSample::EndTidalO2, 16.0); // end-tidal values in %
        b.SetMeasured(CSample::EndTidalCO2, rb ? 8.2 : 5.5);
        b.SetMeasured(CSample::SpO2, 97);
        b.SetMeasured(CSample::FrameKind, 33);
        map.GetWorkingMap().AddCopy(b);
        map.GetOriginalMap().AddCopy(b);
    }
    map.m_rebreathingPhases.Add(COnLineRange{stable - 1, stable + rebreathing - 1});
    map.m_nRebreathingPhase = 0;
}

} // namespace

TEST_F(DocCOTestTest, ValuesFromTheBreathsAndTheReportPage)
{
    CFullBreathMap& map = *m_doc->m_pFullBreathMap;
    map.SetConditions(987, 22, 70.0, 170); // 740 mmHg
    map.SetCOValues(37.0, 7.4, 15.0);
    map.SetInterval(15);
    AddTest(map, 20, 12);
    m_doc->ComputeTestResults();
    EXPECT_EQ(map.GetInterval(), 15) << "the rows are averaged again afterwards";
    const std::vector<double>& results = m_doc->GetResults();
    ASSERT_EQ(results.size(), size_t(CDocCOTest::kReportRows));
    EXPECT_NEAR(results[0], 5.5, 1e-9);  // FETCO2 of the stable breaths
    EXPECT_NEAR(results[6], 8.0, 1e-9);  // FvCO2: the phase's last breaths
    EXPECT_NEAR(results[10], 4.0, 1e-9); // FeCO2
    EXPECT_NEAR(results[11], (5.5 - 4.0) / 5.5, 1e-9);
    EXPECT_NEAR(results[17], 693 * 8.0 / 100, 1e-9); // PvCO2
    EXPECT_NEAR(results[12], 120, 1e-9);
    EXPECT_GT(results[18], 0); // Qa
    EXPECT_NEAR(results[9], 0.9, 0.1); // RQ of steady breathing
    EXPECT_GT(results[27], 0);         // P(A-a)O2 by the alveolar gas equation

    // The page as printed, 100 units to the inch on A4 at 100 dpi.
    const QImage page = PrintedPage(
        CSize(827, 1169), [&](CDC& dc) { m_doc->PrintCOReport(&dc, CRect(0, 30, 797, 1139)); }, "documents-co-report.png");
    ASSERT_FALSE(page.isNull());
    // Ink in the table: the row lines reach the right margin.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        dark += qGray(page.pixel(760, y)) < 128;
    EXPECT_GE(dark, CDocCOTest::kReportRows);
}
