// The patient's last spirometry values: the parameter file in the patient's folder, whatever the
// patient's name; their age check; the dialogs of the spirometry values and of the predicted
// values.
#include "ExerciseFixture.h"

#include "measure/rows/TestData.h"
#include "documents/dialogs/DlgPredicts.h"
#include "documents/dialogs/DlgSpirometryParameters.h"
#include "application/VamberApp.h"

#include "../application/ModalScript.h"
#include "../../../resources/Vamber/resource.h"
#include "core/FileSystem.h"
#include "parameters/SingleParam.h"
#include "parameters/SingleParamMap.h"

namespace {

// Exercises the document's handling of a patient's spirometry values and predicted values, from
// the file on disk to the dialogs. The path of the parameter file is derived from the results
// folder and the patient's name and birth date, so the fixture fixes the folder and the date, and
// WriteParams writes to the path the document itself reports. The display tests send the menu
// commands and compare the dialog's texts with the lists the document's static functions build. A
// ModalScript has to be prepared before the command that opens its dialog.
COleDateTimeSpan Minutes(int days, int minutes) { return COleDateTimeSpan(days, 0, minutes, 0); }

class SpirometryDocTest : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_strPathName = "C:\\Test results\\";
        doc = NewTest();
        // A fatal failure in SetUp keeps the test body from running, so the tests use doc without
        // checking it.
        ASSERT_TRUE(doc);
        doc->m_pPatient->m_dateOfBirth = COleDateTime(1970, 3, 4, 0, 0, 0);
    }
    // A parameter file of 'count' values at the path the document reads.
    void WriteParams(int count)
    {
        CSingleParamMap values;
        for (int i = 0; i < count; ++i) {
            CString name;
            name.Format("P%d", i);
            // Values and dates follow the index: P0 is 1.50 of 1 December, P1 is 2.50 of 2
            // December. The day is 1 + i, so count must not exceed 31.
            CSingleParam p(name, 1.5 + i, COleDateTime(2026, 12, 1 + i, 8, 30, 0));
            values.SetBVParam(&p);
        }
        const CString path = doc->GetBVParamsPath();
        ASSERT_FALSE(path.IsEmpty());
        // The patient's folder need not exist yet; the path up to its last backslash is created
        // before the file is written.
        FileSystem::CreateDirectories(path.Left(path.ReverseFind('\\')));
        ASSERT_TRUE(values.Write(path));
    }
    CVamberDoc* doc = nullptr;
};

} // namespace

TEST_F(SpirometryDocTest, OnlyValuesOlderThanThirtyDaysAreReported)
{
    // The current time is passed in, so the result does not depend on the day the test runs.
    const COleDateTime now(2026, 12, 17, 12, 0, 0);
    CSingleParamMap values;
    CSingleParam exactly("FEV1", 3.1, now - Minutes(30, 0));
    values.SetBVParam(&exactly);
    EXPECT_TRUE(CVamberDoc::OldBVParamsText(values, now).IsEmpty()) << "exactly 30 days";
    // One minute past the limit: 30 days before 17 December 12:00 is 17 November 12:00, less a
    // minute 11:59. FEV1 stays in the map but must not appear in the text.
    CSingleParam older("FVC", 4.2, now - Minutes(30, 1));
    values.SetBVParam(&older);
    CString expected;
    expected.Format(Text(IDS_BV_PARAMS_OLD).GetString(), 30);
    expected += "FVC\t" + Text(IDS_BV_PARAMS_MADE) + "2026-11-17, 11-59-00\r\n";
    EXPECT_EQ(expected, CVamberDoc::OldBVParamsText(values, now));
}

TEST_F(SpirometryDocTest, TheParameterFileLiesInThePatientsFolder)
{
    EXPECT_EQ(CString("C:\\Test results\\Nowak Anna, 1970-03-04\\Nowak Anna.prm"), doc->GetBVParamsPath());
    EXPECT_FALSE(doc->LoadBVParams()) << "no file yet";
    WriteParams(2);
    EXPECT_TRUE(doc->LoadBVParams());
    EXPECT_EQ(2, doc->m_pTestData->m_namedValues.GetCount());
}

TEST_F(SpirometryDocTest, HostileNamesStayUnderTheResultsFolder)
{
    // Parent steps, both kinds of slash, a drive prefix and empty names: parts that could change
    // the folder if they reached the path unaltered.
    const char* names[][2] = {{"..", ".."}, {"..\\..\\..\\x", "y"}, {"a/../../b", "c:\\d"}, {"", ""}};
    for (auto& n : names) {
        SCOPED_TRACE(n[0]);
        doc->m_pPatient->m_strLastName = n[0];
        doc->m_pPatient->m_strFirstName = n[1];
        const CString path = doc->GetBVParamsPath();
        // An empty path is accepted too, as it names no file at all.
        if (path.IsEmpty())
            continue;
        EXPECT_TRUE(FileSystem::IsPathUnder(path, "C:\\Test results\\")) << path.GetString();
        // The search starts just behind the results folder; if the first backslash found there is
        // also the last, exactly one folder lies between it and the file.
        EXPECT_EQ(path.Find('\\', int(strlen("C:\\Test results\\"))), path.ReverseFind('\\'))
            << "one folder below the results: " << path.GetString();
    }
}

TEST_F(SpirometryDocTest, LastValuesShowTheFirstFourEntries)
{
    doc->OnCmdMsg(ID_DOC_LAST_BV_PARAMS, CN_COMMAND, nullptr);
    EXPECT_EQ(Text(IDS_NO_BV_PARAMS), m_answers->LastText());

    // One entry more than the dialog has room for: 5 entries give 15 texts, of which the first 12
    // are shown.
    WriteParams(5);
    CSingleParamMap values;
    ASSERT_TRUE(values.Read(doc->GetBVParamsPath()));
    const std::vector<CString> texts = CVamberDoc::BVParamTexts(values);
    ASSERT_EQ(15u, texts.size());
    // The dialog's statics of entries 1 to 4, name, value and date each.
    const int statics[] = {1114, 1115, 1116, 1117, 1118, 1119, 1120, 1121, 1122, 1124, 1123, 1125};
    ModalScript script;
    script.Then([&](CDialog& d, DialogDriver& driver) {
        EXPECT_TRUE(dynamic_cast<CDlgSpirometryParameters*>(&d));
        for (size_t i = 0; i < std::size(statics); ++i)
            EXPECT_EQ(texts[i], driver.Text(statics[i])) << i;
        driver.PressOk();
    });
    doc->OnCmdMsg(ID_DOC_LAST_BV_PARAMS, CN_COMMAND, nullptr);
    // Without this a dialog that never opened would pass, since the checks above run inside the
    // script.
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(0, texts[0].Find(Text(IDS_TEXT_NAME) + "P"));
    EXPECT_EQ(Text(IDS_BV_VALUE) + "1.50", texts[1]);
    EXPECT_EQ(CString("2026-12-01, 08-30-00"), texts[2]);
}

TEST_F(SpirometryDocTest, PredictsShowTheItemsThatHaveAValue)
{
    doc->m_predictParams.RemoveAll();
    doc->OnCmdMsg(ID_DOC_SHOW_PREDICTS, CN_COMMAND, nullptr);
    EXPECT_EQ(Text(IDS_NO_PREDICTS), m_answers->LastText());

    doc->ComputePredictedValues();
    ASSERT_GT(doc->m_predictParams.GetSize(), 0);
    const std::vector<CString> texts = CVamberDoc::PredictTexts(doc->m_predictParams);
    ASSERT_GE(texts.size(), 4u);
    const CPredictTorviParam& first = *doc->m_predictParams.Get(0);
    // Items without a value are left out of the texts, so texts[0] belongs to the first item only
    // if that one has a value.
    ASSERT_NE(NO_VALUE, first.GetPredictValue());
    CString nominal;
    nominal.Format("%.2f", first.GetPredictValue());
    EXPECT_EQ(Text(IDS_TEXT_NAME) + first.GetPredictName(), texts[0]);
    EXPECT_EQ(Text(IDS_PREDICT_NOMINAL) + nominal, texts[1]);
    ModalScript script;
    script.Then([&](CDialog& d, DialogDriver& driver) {
        EXPECT_TRUE(dynamic_cast<CDlgPredicts*>(&d));
        EXPECT_EQ(texts[0], driver.Text(1130));
        driver.PressOk();
    });
    doc->OnCmdMsg(ID_DOC_SHOW_PREDICTS, CN_COMMAND, nullptr);
    EXPECT_TRUE(script.Done());
}

TEST_F(SpirometryDocTest, PredictInputsFromTheErgometerSettings)
{
    struct Case {
        int mode, ergometerType, driver, loadType, applicationType;
        int bicycle, gas;
    };
    // The mode decides which setting counts. Mode 1 follows the ergometer type. In mode 2 the type
    // is 0 throughout and the driver decides: 50 gives 0, 51 gives 1. The last two rows share type
    // and driver, and the result follows the load type. Gas is 1 for application types 0 and 1,
    // and 0 for 2 and 3.
    const Case cases[] = {
        {1, 1, 0, 0, 0, 1, 1},   {1, 0, 80, 1, 0, 0, 1},  {2, 0, 50, 1, 0, 0, 1}, {2, 0, 51, 0, 2, 1, 0},
        {2, 0, 100, 0, 3, 1, 0}, {2, 0, 0, 1, 1, 0, 1},   {0, 1, 80, 1, 0, 1, 1}, {3, 1, 80, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " driver " << c.driver << " load " << c.loadType);
        App().m_nErgometrCooperationMode = c.mode;
        App().m_nErgometerType = c.ergometerType;
        App().m_nErgometerTypeDriver = c.driver;
        App().m_nLoadType = c.loadType;
        App().m_nAplicationType = c.applicationType;
        double spiro = 0;
        // -1 is no expected result, so an output left unset fails the check.
        int bicycle = -1, gas = -1;
        doc->GetPredictInputs(spiro, bicycle, gas);
        EXPECT_EQ(c.bicycle, bicycle);
        EXPECT_EQ(c.gas, gas);
        EXPECT_EQ(NO_VALUE, spiro) << "no spirometry values";
    }
}
