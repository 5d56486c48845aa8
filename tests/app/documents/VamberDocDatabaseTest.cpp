// The values a test sends to the patient database, worked by hand; the database test built from a
// document with its log; the save through the stand-in patient-database program.
#include "ExerciseFixture.h"
#include "FakeDatabase.h"

#include "measure/rows/FullBreathMap.h"
#include "measure/rows/OnLineParam.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"

#include "../measure/MeasureBytes.h"
#include "../../../resources/Vamber/resource.h"
#include "DtbParam.h"
#include "DtbParams.h"
#include "DtbPatient.h"
#include "DtbTest.h"
#include "DtbTestInfo.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/Paths.h"
#include "ui/Foreground.h"
#include "support/UiPump.h"
#include "parameters/SingleParam.h"
#include "parameters/TestTemplate.h"
#include "parameters/TestTemplateMap.h"

#include <QApplication>
#include <QWidget>

#include <sys/stat.h>

#include <map>
#include <optional>

namespace {

using Params = std::vector<CVamberDoc::DatabaseParam>;

// The value of the first entry with this name. An absent entry gives nullopt, which keeps "not
// sent" apart from a value sent as 0.
std::optional<double> Find(const Params& params, const char* name)
{
    for (const auto& p : params)
        if (p.name == name)
            return p.value;
    return std::nullopt;
}

// Rest means, exercise maxima and rest maxima with every value unknown but the ones set.
struct Arrays {
    // The arrays are indexed by online parameter number, which is not the order in which the
    // values are sent.
    double rest[ONLINE_PARAM_COUNT];
    double max[ONLINE_PARAM_COUNT];
    double restMax[ONLINE_PARAM_COUNT];
    Arrays()
    {
        std::fill(std::begin(rest), std::end(rest), NO_VALUE);
        std::fill(std::begin(max), std::end(max), NO_VALUE);
        std::fill(std::begin(restMax), std::end(restMax), NO_VALUE);
    }
    Params Compute(double mvv, double predictedHR = NO_VALUE) const
    {
        return CVamberDoc::DatabaseParams(rest, max, restMax, mvv, predictedHR);
    }
};

class DatabaseParamsTest : public DocFixture {};

} // namespace

TEST_F(DatabaseParamsTest, NamesAreTheStringsUpToTheirUnit)
{
    // The expected names carry no unit, but a bracket that belongs to the name stays, as in "Tidal
    // Volume (VT)".
    EXPECT_EQ(CString("VO2/kg"), CVamberDoc::DatabaseParamName(0));
    EXPECT_EQ(CString("VE Max BTPS"), CVamberDoc::DatabaseParamName(9));
    EXPECT_EQ(CString("Tidal Volume (VT)"), CVamberDoc::DatabaseParamName(10));
    EXPECT_EQ(CString("Breathing Reserve"), CVamberDoc::DatabaseParamName(12));
    EXPECT_EQ(CString("Borg"), CVamberDoc::DatabaseParamName(28));
}

// The reserve is 100 * (MVV - VE) / MVV, in percent: (150 - 90) / 150 gives 40 and (120 - 90) /
// 120 gives 25. With an MVV of 80 and a VE of 90 it would be -12.5, and 0 is sent instead.
TEST_F(DatabaseParamsTest, BreathingReserveIsWhatIsLeftOfTheMvvAtThePeak)
{
    struct Case {
        const char* what;
        double mvv;
        double ve;
        // nullopt means that the entry must be missing from the list, not that it is 0.
        std::optional<double> reserve;
    };
    const Case cases[] = {
        {"MVV 150 l/min, VE 90 l/min", 150, 90, 40.0},
        {"FEV1 3 l: MVV 40 x FEV1", 40 * 3.0, 90, 25.0},
        {"VE above the MVV: no negative reserve", 80, 90, 0.0},
        {"no MVV: not sent", NO_VALUE, 90, std::nullopt},
        {"an MVV of 0: not sent", 0, 90, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arrays a;
        a.max[CVamberDoc::P_VE] = c.ve;
        // The reserve at rest is taken from online parameter 34 as it stands, so it is sent even
        // in the cases without an MVV.
        a.rest[34] = 55;
        const Params params = a.Compute(c.mvv);
        const std::optional<double> reserve = Find(params, "Max Breathing Reserve");
        // Fatal on a mismatch, so both optionals hold a value when they are dereferenced below.
        ASSERT_EQ(c.reserve.has_value(), reserve.has_value());
        if (c.reserve)
            EXPECT_NEAR(*c.reserve, *reserve, 1e-9);
        EXPECT_EQ(std::optional<double>(55), Find(params, "Rest Breathing Reserve"));
    }
}

TEST_F(DatabaseParamsTest, CardiacOutputAndStrokeVolumeFromTheO2Uptake)
{
    Arrays a;
    // The arteriovenous difference grows with the uptake as a percentage of the peak: 0.3 of 2.0
    // is the 15 in the formula below, and the peak itself is 100, giving 5.72 + 10.5 = 16.22.
    a.rest[CVamberDoc::P_VO2] = 0.3;
    a.rest[CVamberDoc::P_HR] = 75;
    a.max[CVamberDoc::P_VO2] = 2.0;
    a.max[CVamberDoc::P_HR] = 162.2;
    const Params params = a.Compute(NO_VALUE);
    // C(a-v)O2 at rest 5.72 + 0.105 * 15 = 7.295, at the peak 16.22.
    EXPECT_NEAR(0.3 / 7.295 * 100, Find(params, "Rest CO").value(), 1e-9);
    EXPECT_NEAR(4.112, Find(params, "Rest CO").value(), 5e-4);
    // Stroke volume is the output divided by the heart rate, in ml: 4.112 / 75 * 1000 = 54.83.
    EXPECT_NEAR(54.83, Find(params, "Rest SV").value(), 5e-3);
    EXPECT_NEAR(12.33, Find(params, "Max CO").value(), 5e-3);
    EXPECT_NEAR(2.0 / 16.22 * 100 / 162.2 * 1000, Find(params, "Max SV").value(), 1e-9);
    EXPECT_FALSE(Find(params, "Rest C(a-v)O2")) << "the difference itself is not sent";

    // Without a heart rate no stroke volume; without a peak O2 uptake neither value.
    a.rest[CVamberDoc::P_HR] = 0;
    Params noHR = a.Compute(NO_VALUE);
    // A heart rate of 0 counts as unknown. It is needed for the stroke volume at rest alone, so
    // the output at rest and the peak values stay.
    EXPECT_TRUE(Find(noHR, "Rest CO"));
    EXPECT_FALSE(Find(noHR, "Rest SV"));
    EXPECT_TRUE(Find(noHR, "Max SV"));
    // The peak uptake is the divisor of the percentage, so the values at rest go too, although the
    // uptake at rest is still 0.3.
    a.max[CVamberDoc::P_VO2] = 0;
    Params noPeak = a.Compute(NO_VALUE);
    for (const char* name : {"Rest CO", "Rest SV", "Max CO", "Max SV"})
        EXPECT_FALSE(Find(noPeak, name)) << name;
}

TEST_F(DatabaseParamsTest, CatalogueValuesInOrderAndTheLog)
{
    Arrays a;
    // Parameter 17 comes first in the catalogue, so it is expected at position 0 at rest and at 18
    // among the maxima.
    a.rest[17] = 4.25;  // VO2/kg
    a.max[17] = 30.5;
    a.rest[4] = 70;     // heart rate
    // Differs from the mean of 70 on purpose: the reserve at rest is counted from the rest
    // maximum, 180 - 80 = 100, where the mean would give 110.
    a.restMax[4] = 80;
    a.max[4] = 170;
    a.max[CVamberDoc::P_VE] = 90;
    const Params params = a.Compute(150, 180);
    // Fatal if the list is short, since the checks below index it up to 39.
    ASSERT_GE(params.size(), 40u);
    // Eighteen catalogue values at rest, then eighteen maxima; unknown ones as 0.
    EXPECT_EQ(CString("Rest VO2/kg"), params[0].name);
    EXPECT_EQ(4.25, params[0].value);
    EXPECT_EQ(CString("Rest VO2"), params[1].name);
    EXPECT_EQ(0.0, params[1].value);
    EXPECT_EQ(CString("Rest PECO2"), params[17].name);
    EXPECT_EQ(CString("Max VO2/kg"), params[18].name);
    EXPECT_EQ(CString("Max Heart Rate"), params[22].name);
    EXPECT_EQ(170.0, params[22].value);
    EXPECT_EQ(CString("Max Breathing Reserve"), params[36].name);
    EXPECT_EQ(CString("Rest Breathing Reserve"), params[37].name);
    EXPECT_EQ(CString("Max Heart Rate Reserve"), params[38].name);
    EXPECT_EQ(10.0, params[38].value);
    EXPECT_EQ(CString("Rest Heart Rate Reserve"), params[39].name);
    EXPECT_EQ(100.0, params[39].value);
    // 18 values at rest, 18 maxima, two breathing reserves and two heart rate reserves.
    EXPECT_EQ(40u, params.size()) << "no cardiac output without an O2 uptake";

    // The four reserves are enough to fix the log's format: name, three spaces, two decimals and
    // CR LF. The breathing reserve at rest was left unknown and is logged as 0.00.
    const Params few(params.begin() + 36, params.end());
    EXPECT_EQ(CString("Max Breathing Reserve   40.00\r\n"
                      "Rest Breathing Reserve   0.00\r\n"
                      "Max Heart Rate Reserve   10.00\r\n"
                      "Rest Heart Rate Reserve   100.00\r\n"),
              CVamberDoc::DatabaseLog(few));
}

namespace {

// A measured test with spirometry values, saved to the stand-in patient-database program.
class DatabaseDocTest : public PerBreathDocTest {
protected:
    // The templates have to be started before a test calls SetSpiroValue, which looks up its
    // parameter names in their map.
    void SetUp() override
    {
        PerBreathDocTest::SetUp();
        // The test templates name the spirometry values, as in the program.
        StartTemplates(App());
        ASSERT_TRUE(App().GetTestTemplateMap());
        // The phases last 60 + 180 + 60 = 300 s, the same span as the breaths added below, one
        // each 10 s; the change of the breath values at 60 s falls on the start of the loaded
        // phase.
        doc->m_pPhaseData->SetProjectedPhases({ConstantPhase(60, 0), ConstantPhase(180, 100), ConstantPhase(60, 0)});
        for (int t = 0; t <= 300; t += 10) {
            CSample breath = MeasureBytes::Breath(t, t < 60 ? 200 : 300, t < 60 ? 80 : 140);
            map().AddSample(breath);
        }
        // The conditions are stamped 9:00 and the test 9:05, so the patient's date expected later
        // shows which of the two was taken.
        doc->m_pTestData->SetAmbient(22, 1013, 45, COleDateTime(2026, 12, 17, 9, 0, 0));
        doc->m_pTestData->SetTestDate(COleDateTime(2026, 12, 17, 9, 5, 0));
        doc->m_pTestData->m_textLines.Add("first line");
        doc->m_pTestData->m_textLines.Add("second");
    }
    // Stores a value under the name that the template gives to this parameter index. A failed
    // ASSERT leaves only this helper; the calling test goes on without the value.
    void SetSpiroValue(const char* test, int param, double value)
    {
        CTestTemplate* t = App().GetTestTemplateMap()->Get(test);
        ASSERT_TRUE(t);
        CSingleParam p(t->GetParamName(param), value, COleDateTime(2026, 12, 1, 8, 0, 0));
        doc->m_pTestData->m_namedValues.SetBVParam(&p);
    }
    std::string Program() const { return Host("Kelm/KelmDtb"); }
    // A save needs both the installed program and the application's flag; with the flag off
    // SaveToDatabase gives up at once.
    void InstallDatabase(const std::string& options)
    {
        InstallFakeDatabase(Program(), options);
        App().m_bDatabaseInstalled = TRUE;
    }
};

// Reads the first parameter list, which must be present, into the form that Find and DatabaseLog
// take. It serves both a test just built and one received by the program.
Params ParamsOf(CDtbTest& test)
{
    Params out;
    for (int i = 0; i < test.m_pParams1->GetSize(); ++i)
        out.push_back({test.m_pParams1->GetParam(i)->m_strName, test.m_pParams1->GetParam(i)->m_dValue});
    return out;
}

} // namespace

TEST_F(DatabaseDocTest, BuildsThePatientTheConditionsAndTheValuesWithTheirLog)
{
    // A measured MVV is used directly as the basis of the breathing reserve.
    SetSpiroValue("MVV", 1, 150);
    // The caller owns the built test.
    std::unique_ptr<CDtbTest> test(doc->BuildDatabaseTest());
    ASSERT_TRUE(test);
    ASSERT_TRUE(test->m_pPatient && test->m_pTestInfo && test->m_pParams1);
    // The values all travel in the first list; the charts and the other lists stay null.
    EXPECT_FALSE(test->m_pCharts || test->m_pParams2 || test->m_pParams3 || test->m_pParams4);
    const CDtbPatient& p = *test->m_pPatient;
    EXPECT_EQ(CString("Nowak"), p.m_strLastName);
    EXPECT_EQ(CString("Anna"), p.m_strFirstName);
    EXPECT_EQ(178, p.m_wHeight);
    EXPECT_EQ(CString("Lumtar"), p.m_strSource);
    EXPECT_EQ(COleDateTime(2026, 12, 17, 9, 5, 0), p.m_dtDate);
    EXPECT_EQ(CString("first line\r\nsecond\r\n"), p.m_strComment);
    EXPECT_EQ(22, test->m_pTestInfo->m_wTemperature);
    EXPECT_EQ(1013, test->m_pTestInfo->m_wPressure);
    EXPECT_EQ(45, test->m_pTestInfo->m_wHumidity);

    double max[ONLINE_PARAM_COUNT];
    doc->GetExerciseMaxima(max, ONLINE_PARAM_COUNT);
    // Without a real peak ventilation the reserve expected below would prove nothing.
    ASSERT_GT(max[CVamberDoc::P_VE], 0.0);
    const Params params = ParamsOf(*test);
    EXPECT_NEAR(100 * (150 - max[CVamberDoc::P_VE]) / 150, Find(params, "Max Breathing Reserve").value(), 1e-9);
    EXPECT_TRUE(Find(params, "Max CO"));

    // The log holds the values sent, readable by its user only.
    const std::string log = Host("KELM/testBazy.LOG");
    // Building the test is enough to write the log; nothing has been saved yet.
    const std::vector<BYTE> bytes = ReadBytes(log);
    EXPECT_EQ(CVamberDoc::DatabaseLog(params), CString(std::string(bytes.begin(), bytes.end()).c_str()));
    struct stat st {};
    ASSERT_EQ(0, stat(log.c_str(), &st));
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(DatabaseDocTest, MvvFromTheFev1AndNoneWithoutSpirometry)
{
    // Built before the value is set, because the value stays in the document for the rest of the
    // test.
    std::unique_ptr<CDtbTest> none(doc->BuildDatabaseTest());
    EXPECT_FALSE(Find(ParamsOf(*none), "Max Breathing Reserve"));
    SetSpiroValue("FV", 1, 3.0);
    std::unique_ptr<CDtbTest> fev1(doc->BuildDatabaseTest());
    double max[ONLINE_PARAM_COUNT];
    doc->GetExerciseMaxima(max, ONLINE_PARAM_COUNT);
    // The FEV1 of 3.0 stands in for the missing MVV as 40 * 3.0 = 120.
    EXPECT_NEAR(100 * (120 - max[CVamberDoc::P_VE]) / 120, Find(ParamsOf(*fev1), "Max Breathing Reserve").value(), 1e-9);
}

TEST_F(DatabaseDocTest, SavesThroughTheDatabaseProgramAndKeepsTheModifiedFlag)
{
    // Reply 2 is the middle case: the call succeeds without the saved status and without an error
    // message. Reply 3 alone returns FALSE and shows the message.
    struct Case {
        const char* options;
        BOOL result;
        bool saved;
        bool failedMessage;
    };
    const Case cases[] = {
        {"--reply 1", TRUE, true, false},
        {"--reply 2", TRUE, false, false},
        {"--reply 3", FALSE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        InstallDatabase(c.options);
        // Otherwise a round in which nothing was sent could pass on the file received in the round
        // before.
        std::filesystem::remove(Program() + ".received");
        App().m_strStatus.Empty();
        // The old recorder is destroyed before the new one is built; a plain assignment would do
        // it in the opposite order.
        m_answers.reset();
        m_answers = std::make_unique<MessageBoxRecorder>();
        doc->SetModifiedFlag(TRUE);
        EXPECT_EQ(c.result, doc->SaveToDatabase(TRUE));
        EXPECT_EQ(c.saved ? Text(IDS_DTB_SAVED) : CString(), App().m_strStatus);
        EXPECT_EQ(c.failedMessage ? Text(IDS_DTB_SAVE_FAILED) : CString(), m_answers->LastText());
        EXPECT_TRUE(doc->IsModified()) << "the test is still not in its file";
        // The program received the test whatever it answered.
        std::unique_ptr<CDtbTest> test = ReceivedTest(Program());
        ASSERT_TRUE(test);
        EXPECT_EQ(CString("Nowak"), test->m_pPatient->m_strLastName);
        // Carries the TRUE passed to SaveToDatabase.
        EXPECT_EQ(1u, test->m_pPatient->m_dwValue1) << "open the database afterwards";
        EXPECT_TRUE(Find(ParamsOf(*test), "Max VO2"));
    }
}

TEST_F(DatabaseDocTest, AfterASaveThatDoesNotOpenTheDatabaseTheMainWindowIsInFrontAgain)
{
    InstallDatabase("--reply 1");
    // Another window of the session has the front (the database program's, as it takes the test).
    QWidget other;
    other.setWindowTitle("KelmDtb");
    other.show();
    const struct {
        BOOL openDatabase;
        bool mainInFront;
    } cases[] = {{TRUE, false}, {FALSE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.openDatabase);
        // Each round starts with the other window in front. Activation may take effect only after
        // events are handled, hence the wait.
        other.activateWindow();
        ASSERT_TRUE(UiPump::RunUntil([&] { return QApplication::activeWindow() == &other; }));
        EXPECT_TRUE(doc->SaveToDatabase(c.openDatabase));
        if (c.mainInFront)
            EXPECT_TRUE(UiPump::RunUntil([&] { return GetForegroundWindow() == m_mainHandle; }));
        // Lets a late activation arrive, so that the case where the main window must stay behind
        // is not checked too early.
        UiPump::Pump();
        EXPECT_EQ(GetForegroundWindow() == m_mainHandle, c.mainInFront);
    }
}

TEST_F(DatabaseDocTest, NothingWithoutTheDatabaseAndTheCommandsWaitForAFile)
{
    // Asks the document for the command's state as a menu would. A command whose state nobody
    // changed counts as enabled, so a false result means that it was disabled explicitly.
    auto enabled = [&](UINT id) {
        CCmdUI state;
        state.m_nID = id;
        doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state);
        return state.m_enableChanged ? state.m_enabled : true;
    };
    App().m_bDatabaseInstalled = FALSE;
    EXPECT_FALSE(doc->SaveToDatabase(FALSE));
    // The save stops before the test is built, as building would have left a log.
    EXPECT_FALSE(std::filesystem::exists(Host("KELM/testBazy.LOG")));
    App().m_bDatabaseInstalled = TRUE;
    for (UINT id : {ID_DOC_SAVE_TO_DATABASE, ID_DOC_SAVE_TO_DATABASE_OPEN})
        EXPECT_FALSE(enabled(id)) << "a test just measured waits until it is opened from its file";
    // Puts the document in the state of a test opened from its file.
    doc->m_bNewDocument = FALSE;
    for (UINT id : {ID_DOC_SAVE_TO_DATABASE, ID_DOC_SAVE_TO_DATABASE_OPEN})
        EXPECT_TRUE(enabled(id));
    // A test from a file is not enough on its own: without the database the command is disabled
    // again.
    App().m_bDatabaseInstalled = FALSE;
    EXPECT_FALSE(enabled(ID_DOC_SAVE_TO_DATABASE));
}
