// A laboratory test run whole against the simulated measuring unit breathing a generated exercise
// test: new document, start, control phase, "Test Start", live rows, stop, end of the test, the
// saved file opened again.
#include "DocFixture.h"

#include "documents/DocOnlineTest.h"
#include "measure/FullBreathMap.h"
#include "measure/UnitCommands.h"
#include "measure/PhaseData.h"
#include "measure/Record.h"
#include "measure/TestData.h"

#include "../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "support/UiPump.h"
#include "ui/UiHooks.h"

#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"

#include <filesystem>

namespace {

// Rest 2 min, warm-up 2 min at 25 W, a 2-minute ramp and 1 minute of recovery.
CBreathGenerator ShortTest()
{
    SimExerciseProtocol protocol;
    protocol.restSeconds = 120;
    protocol.warmUpSeconds = 120;
    protocol.rampSeconds = 120;
    protocol.recoverySeconds = 60;
    return CBreathGenerator(protocol, SimSubject{}, SimAmbient{760, 22}, 0.02, 5);
}

class ExerciseTestRunTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        app.m_nCom = int(kSimPort);
        app.m_nTimeout = 20;
        app.m_nStillnessLimit = 1000;
        app.m_dVolumeCoefEx = 1.0;
        app.m_dGasO2Coef = 1.0;
        app.m_dGasCO2Coef = 1.0;
        app.m_dateCalibSpiro = app.m_dateCalibGas = app.m_dateAmbient = COleDateTime::GetCurrentTime();
        app.m_nPressure = 1013; // the generator's 760 mmHg
        app.m_nTemperature = 22;
        app.m_nLoadSource = 0;   // no programme, no ergometer
        app.m_nErgometrCooperationMode = 0;
        app.m_nCountCalorymetry = 0;
        app.m_nTestViewStep = 15;
        app.m_strPathName = "C:\\Test results\\";
        // A new test reloads the settings: these are the stored ones.
        app.SerialSettings(FALSE);
        m_modal = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDOK; });
    }
    void TearDown() override
    {
        UiHooks::SetModalDialogHandler(m_modal);
        DocFixture::TearDown();
    }

    // The newest row's time since the start, read as the views read it.
    double LastRowTime(CVamberDoc& doc)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        const int rows = doc.m_pFullBreathMap->GetSize();
        return rows > 0 ? doc.m_pFullBreathMap->GetParamValue(rows - 1, 1) : -1;
    }
    static const CRecord& RowAt(const CFullBreathMap& map, double seconds)
    {
        for (int r = 0; r < map.GetSize(); ++r)
            if (map.GetParamValue(r, 1) >= seconds)
                return *map.GetRecord(r);
        return *map.GetRecord(map.GetSize() - 1);
    }
    static void ExpectNear(double actual, double expected, double relative, const char* what)
    {
        EXPECT_NEAR(actual, expected, std::abs(expected) * relative) << what;
    }

    UiHooks::ModalDialogHandler m_modal;
};

} // namespace

TEST_F(ExerciseTestRunTest, ALaboratoryTestFromStartToItsSavedFile)
{
    CBreathGenerator generator = ShortTest();
    CMeasuringUnitDevice::Options options;
    options.breathSpeedUp = 40;
    options.breathingAfterZeroing = true;
    SimLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CGeneratedBreaths>(ShortTest(), false),
                                                        options));

    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    ASSERT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1) << m_answers->LastText().GetString();
    m_main->m_commands.clear();
    doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
    {
        std::string dbg;
        for (auto c : static_cast<CMeasuringUnitDevice&>(line.Sim().Device()).Commands()) dbg += std::to_string(c) + " ";
        for (auto& b : m_answers->Boxes()) dbg += std::string("\nBOX: ") + b.text.GetString();
        ASSERT_TRUE(doc->m_bRunning) << dbg;
    }
    EXPECT_EQ(App().m_nState & (VS_ACQUISITION | VS_CONTROL_PHASE), VS_ACQUISITION | VS_CONTROL_PHASE);
    EXPECT_NE(std::find(m_main->m_commands.begin(), m_main->m_commands.end(), UINT(ID_MAIN_ACQUISITION_STARTED)),
              m_main->m_commands.end());
    // The start command went to the unit: cable, short frames.
    const std::vector<std::uint8_t> commands = static_cast<CMeasuringUnitDevice&>(line.Sim().Device()).Commands();
    EXPECT_EQ(commands.back(), UNIT_CMD_START_CABLE);

    // The control phase gives rows, which "Test Start" drops.
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; }));
    doc->OnCmdMsg(ID_TEST_TEST_START, CN_COMMAND, nullptr);
    EXPECT_EQ(App().m_nState & VS_CONTROL_PHASE, 0);
    EXPECT_LT(LastRowTime(*doc), 30);

    // Rows of the rest and the warm-up, then the user's stop.
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) >= 300; }, std::chrono::seconds(60)));
    doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
    EXPECT_EQ(App().m_nState & VS_RESULTS, VS_RESULTS);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    EXPECT_EQ(App().m_nState & VS_ACQUISITION, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(std::count(m_main->m_commands.begin(), m_main->m_commands.end(), UINT(ID_MAIN_ACQUISITION_STOPPED)), 1);

    // The rows follow the model: each 15-s row against the mean of the model's values over the
    // breaths it averages, at rest, in the warm-up and on the ramp; the heart rate is the unit's own.
    const CFullBreathMap& map = *doc->m_pFullBreathMap;
    const std::vector<SimBreath> breaths = generator.Generate();
    for (double t : {110.0, 230.0, 290.0}) {
        SCOPED_TRACE(t);
        const CRecord& row = RowAt(map, t);
        const double end = row.GetParamValue(1);
        SimGasExchange truth;
        int n = 0;
        for (const SimBreath& b : breaths)
            if (b.start.Seconds() > end - 15 && b.start.Seconds() <= end) {
                truth.vo2 += b.truth.vo2;
                truth.vco2 += b.truth.vco2;
                truth.ve += b.truth.ve;
                truth.hr += b.truth.hr;
                ++n;
            }
        ASSERT_GT(n, 0);
        ExpectNear(row[CRecord::VO2], truth.vo2 / n, 0.05, "VO2");
        ExpectNear(row[CRecord::VCO2], truth.vco2 / n, 0.05, "VCO2");
        ExpectNear(row[CRecord::VE], truth.ve / n, 0.05, "VE");
        ExpectNear(row[CRecord::HR], truth.hr / n, 0.05, "HR");
    }

    // The end of the test named the file in the patient's folder; saved, it opens with the same rows.
    const CString path = doc->GetPathName();
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_NE(path.Find("Nowak Anna, 1970-03-04"), -1) << path.GetString();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const int rows = map.GetSize();
    const double vo2 = RowAt(map, 230)[CRecord::VO2];
    doc->OnCloseDocument();
    CVamberDoc* again = Open(0, path);
    ASSERT_TRUE(again) << m_answers->LastText().GetString();
    EXPECT_EQ(again->m_pFullBreathMap->GetSize(), rows);
    EXPECT_DOUBLE_EQ(RowAt(*again->m_pFullBreathMap, 230)[CRecord::VO2], vo2);
}
