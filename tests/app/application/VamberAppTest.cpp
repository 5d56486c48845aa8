#include "VamberAppFixture.h"

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "measure/rows/TestData.h"
#include "patient/PatientData.h"

#include <atomic>
#include <climits>
#include <thread>

namespace {

CPatientData* NewPatient(const char* last, const char* first, const char* code, double weight)
{
    auto* patient = new CPatientData;
    patient->m_strLastName = last;
    patient->m_strFirstName = first;
    patient->m_strMiddleName = code;
    patient->m_dateOfBirth = COleDateTime(1960, 1, 2, 0, 0, 0);
    patient->m_dWeight = weight;
    return patient;
}

} // namespace

TEST_F(VamberAppTest, TheApplicationObjectIsReachedWhileItLives)
{
    EXPECT_EQ(VamberGetApp(), &App());
    EXPECT_EQ(&theApp(), &App());
    EXPECT_STREQ(App().m_pszAppName, "Vamber");
    m_app.reset();
    EXPECT_EQ(VamberGetApp(), nullptr);
    // An application object of another kind is not Vamber's.
    CWinApp other("Other");
    EXPECT_EQ(VamberGetApp(), nullptr);
}

TEST_F(VamberAppTest, TestKindKeysSelectTheirTemplate)
{
    const char* const keys[] = {"Torvi_Online", "Torvi_Offline", "Calib_Spiro", "Calib_Gas", "Torvi_Big",
                                "Calib_Gas_Torvi_Big", "Test_From_Device", "Torvi_Stabil_O2_Air",
                                "Torvi_Cardiac_Output"};
    for (int i = 0; i < TEST_KIND_COUNT; ++i) {
        EXPECT_STREQ(App().m_apszTestKinds[i], keys[i]);
        EXPECT_EQ(CVamberApp::FindTestKind(keys[i]), i) << keys[i];
    }
    // Exact and case-sensitive; everything unknown opens as a laboratory test.
    for (const char* key : {"torvi_offline", "Torvi_Offline ", "", "Calib_Gas_Torvi", "Unknown"})
        EXPECT_EQ(CVamberApp::FindTestKind(key), TEST_KIND_ONLINE) << '"' << key << '"';
    EXPECT_EQ(CVamberApp::FindTestKind(nullptr), TEST_KIND_ONLINE);
}

TEST_F(VamberAppTest, PendingFieldTestNeedsTheFlagAndTheFile)
{
    struct Case {
        int continueTest;
        const char* file;
        BOOL pending;
    };
    const Case cases[] = {{1, "c:\\kelm\\a.vmr", TRUE}, {1, "", FALSE}, {0, "c:\\kelm\\a.vmr", FALSE}, {0, "", FALSE}};
    for (const Case& c : cases) {
        App().m_nContinueTest = c.continueTest;
        App().m_strStartedTestFile = c.file;
        EXPECT_EQ(App().HasPendingFieldTest(), c.pending) << c.continueTest << " " << c.file;
    }
}

TEST_F(VamberAppTest, TreadmillLoadByEachFormula)
{
    struct Case {
        double grade, speed;
        int mode;
        int watts;
    };
    // Weight 70 kg. Mode 0: VO2 minus 151, over 10.5, truncated, at least 0.
    const Case cases[] = {
        // (0.29*10 + 2.05) * 70 * 5 - 42 = 1690.5 -> 1539.5 / 10.5 = 146.6
        {10.0, 5.0, 0, 146},
        // 2.05 * 70 * 6.99 - 42 = 961.065 -> 77.1: still walking just below 7 km/h
        {0.0, 6.99, 0, 77},
        // (2.11 * 7 + 2.2) * 70 = 1187.9 -> 98.8: running from 7 km/h on
        {0.0, 7.0, 0, 98},
        // ((0.25 * -4 + 2.11) * 10 + 2.2) * 70 = 931 -> 74.3: a negative grade running
        {-4.0, 10.0, 0, 74},
        // 0.6 * 70 * 2 - 42 = 42, below the 151 of rest: no load
        {-5.0, 2.0, 0, 0},
        {0.0, 0.0, 0, 0},
        // Mode 1: sin(atan(0.1)) * 70 * 5 * 2.74725 = 95.68
        {10.0, 5.0, 1, 95},
        // downhill negative, truncated toward zero (-95.68 -> -95)
        {-10.0, 5.0, 1, -95},
        {0.0, 8.0, 1, 0},
        // Mode 2: 70 * 10 * 5 * 0.0274725 = 96.15; 70 * 3 * 4 * 0.0274725 = 23.08
        {10.0, 5.0, 2, 96},
        {-10.0, 5.0, 2, -96},
        {3.0, 4.0, 2, 23},
        // Unknown formulas give no load.
        {10.0, 5.0, 3, 0},
        {10.0, 5.0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVamberApp::CalcTreadmillLoad(c.grade, c.speed, c.mode, 70.0), c.watts)
            << "grade " << c.grade << " speed " << c.speed << " mode " << c.mode;

    // The member takes the current patient's weight, and without a patient there is no load.
    EXPECT_EQ(App().CalcTreadmillLoad(10.0, 5.0, 2), 0);
    App().SetPatient(NewPatient("Kowalski", "Jan", "", 70.0));
    EXPECT_EQ(App().CalcTreadmillLoad(10.0, 5.0, 2), 96);
    EXPECT_EQ(App().CalcTreadmillLoad(10.0, 5.0, 0), 146);
    // Absurd input does not overflow.
    EXPECT_EQ(CVamberApp::CalcTreadmillLoad(1e300, 1e300, 2, 70.0), INT_MAX);
}

TEST_F(VamberAppTest, SetPatientReplacesTheCurrentOne)
{
    CPatientData* first = NewPatient("A", "B", "", 60.0);
    App().SetPatient(first);
    EXPECT_EQ(App().m_pPatient, first);
    App().SetPatient(first); // the same record stays (not deleted under the caller)
    EXPECT_EQ(App().m_pPatient->m_strLastName, "A");
    App().SetPatient(NewPatient("C", "D", "", 61.0)); // the first one is deleted
    EXPECT_EQ(App().m_pPatient->m_strLastName, "C");
    App().SetPatient(nullptr);
    EXPECT_EQ(App().m_pPatient, nullptr);
    App().SetPatient(NewPatient("E", "F", "", 62.0)); // deleted with the application
}

TEST_F(VamberAppTest, TestFolderLiesUnderTheResultsFolder)
{
    App().m_strPathName = "c:\\kelm\\Test results\\";
    EXPECT_EQ(App().GetTestFolder(), "") << "no current patient";

    struct Case {
        const char *last, *first, *code;
        const char* folder; // below the results folder
    };
    const Case cases[] = {
        {"Kowalski", "Jan", "", "Kowalski Jan, 1960-01-02\\Vamber\\"},
        {"Kowalski", "Jan", "A12", "Kowalski Jan A12, 1960-01-02\\Vamber\\"},
        // Names cannot climb out of the results folder nor split into folders.
        {"..", "..", "", "__ __, 1960-01-02\\Vamber\\"},
        {"..\\..\\x", "a/b", "c:d", ".._.._x a_b c_d, 1960-01-02\\Vamber\\"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPatientData> patient(NewPatient(c.last, c.first, c.code, 70.0));
        const CString folder = App().GetTestFolder(patient.get());
        EXPECT_EQ(folder, CString("c:\\kelm\\Test results\\") + c.folder) << c.last;
        EXPECT_TRUE(FileSystem::IsPathUnder(folder, "c:\\kelm\\Test results\\")) << folder;
    }

    // The setting without its final backslash still gives a folder inside it.
    App().m_strPathName = "d:\\results";
    App().SetPatient(NewPatient("Nowak", "Ewa", "", 55.0));
    EXPECT_EQ(App().GetTestFolder(), "d:\\results\\Nowak Ewa, 1960-01-02\\Vamber\\");
    // Without a birth date or a results folder there is no folder.
    App().m_pPatient->m_dateOfBirth.SetStatus(COleDateTime::null);
    EXPECT_EQ(App().GetTestFolder(), "");
    App().m_pPatient->m_dateOfBirth = COleDateTime(1960, 1, 2, 0, 0, 0);
    App().m_strPathName = "";
    EXPECT_EQ(App().GetTestFolder(), "");
}

TEST_F(VamberAppTest, TestFileNameAndTestTimeComeFromTheStart)
{
    EXPECT_EQ(GetTestFileName(COleDateTime(2004, 3, 3, 9, 5, 7)), "2004-03-03, 09-05-07.vmr");
    EXPECT_EQ(GetTestFileName(COleDateTime(2019, 12, 31, 23, 59, 59)), "2019-12-31, 23-59-59.vmr");

    CTestData data;
    EXPECT_EQ(CVamberApp::GetTestTime(nullptr), 0.0);
    EXPECT_EQ(CVamberApp::GetTestTime(&data), 0.0) << "no test date set";
    data.SetTestDate(COleDateTime(2024, 5, 6, 13, 14, 15));
    EXPECT_EQ(CVamberApp::GetTestTime(&data), 13 * 3600.0 + 14 * 60.0 + 15.0);
    data.SetTestDate(COleDateTime(2024, 5, 6, 0, 0, 0));
    EXPECT_EQ(CVamberApp::GetTestTime(&data), 0.0);
    data.SetTestDate(COleDateTime(2024, 5, 6, 23, 59, 59));
    EXPECT_EQ(CVamberApp::GetTestTime(&data), 86399.0);
}

TEST_F(VamberAppTest, ShownChartCountCountsTheFirstFourBits)
{
    const std::pair<int, int> cases[] = {{3, 2}, {15, 4}, {5, 2}, {8, 1}, {0x1F, 4}, {0, 0}};
    for (auto [config, shown] : cases) {
        App().m_nDocViewChartCnfg = config;
        EXPECT_EQ(App().GetShownChartCount(), shown) << config;
    }
}

TEST_F(VamberAppTest, EcgCodeWordsAndSelection)
{
    App().BuildEcgCodes();
    App().BuildEcgCodes(); // built again, not appended
    ASSERT_EQ(App().m_waEcgCodes.GetSize(), ECG_CODE_COUNT);
    // Element w * 12 + l holds lead l in the high byte and wave row w in the low byte.
    const std::pair<int, WORD> words[] = {{0, 0x0000}, {1, 0x0100}, {11, 0x0B00}, {12, 0x0001},
                                          {13, 0x0101}, {59, 0x0B04}, {120, 0x000A}, {131, 0x0B0A}};
    for (auto [index, word] : words)
        EXPECT_EQ(App().m_waEcgCodes[index], word) << index;
    for (int i = 0; i < ECG_CODE_COUNT; ++i)
        EXPECT_EQ(App().m_waEcgCodes[i], WORD(((i % 12) << 8) | (i / 12))) << i;

    CString selection('0', ECG_CODE_COUNT);
    selection.SetAt(0, '1');
    selection.SetAt(5, '1');
    selection.SetAt(131, '1');
    selection.SetAt(7, 'x'); // only '1' selects
    App().m_strTombelParams = selection;
    App().RebuildEcgSelection();
    ASSERT_EQ(App().m_baEcgSelected.GetSize(), 3);
    EXPECT_EQ(App().m_baEcgSelected[0], 0);
    EXPECT_EQ(App().m_baEcgSelected[1], 5);
    EXPECT_EQ(App().m_baEcgSelected[2], 131);

    App().m_strTombelParams = "";
    App().RebuildEcgSelection();
    EXPECT_EQ(App().m_baEcgSelected.GetSize(), 0);
}

TEST_F(VamberAppTest, LiveValuesAreSetWithTheirTicks)
{
    App().SetHeartRate(72.0);
    App().SetSpO2(97.0);
    App().SetEcgImport(0, 71.0);
    App().SetEcgImport(ECG_IMPORT_LAST_CODE - 7, 5.5);
    App().SetEcgImport(ECG_IMPORT_COUNT, 1.0); // ignored
    App().SetEcgImport(-1, 1.0);               // ignored
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        EXPECT_EQ(App().m_dHR, 72.0);
        EXPECT_EQ(App().m_dSpO2, 97.0);
        EXPECT_EQ(App().m_adEcgImport[0], 71.0);
        EXPECT_EQ(App().m_adEcgImport[16], 5.5);
        EXPECT_LE(App().m_dHRTick, double(GetTickCount()));
        EXPECT_LE(App().m_dSpO2Tick, double(GetTickCount()));
        // The lock may be held by a caller of the setters (it is recursive).
        App().SetHeartRate(80.0);
        EXPECT_EQ(App().m_dHR, 80.0);
    }
    App().ResetEcgImport();
    for (double value : App().m_adEcgImport)
        EXPECT_EQ(value, 0.0);
}

TEST_F(VamberAppTest, WorkerSeesLiveValuesWholeUnderTheSharedLock)
{
    // The interface thread writes the heart rate, SpO2 and all ECG values of one message at a time;
    // the acquisition thread reads them and zeroes a stale heart rate, each under one holding of
    // the lock. The reader must never see a half-written set.
    constexpr int kWrites = 20000;
    std::atomic<bool> torn{false};
    std::atomic<int> zeroed{0};
    std::thread worker([&] {
        double last = 0;
        while (last < kWrites) {
            CSingleLock lock(&App().m_csShared, TRUE);
            const double value = App().m_adEcgImport[0];
            for (double v : App().m_adEcgImport)
                torn = torn || v != value;
            torn = torn || App().m_dSpO2 != value || App().m_dSpO2Tick != value;
            if (value < last)
                torn = true;
            last = value;
            if (App().m_dHR != 0.0 && App().m_dHR != value)
                torn = true;
            if (App().m_dHR != 0.0) {
                App().m_dHR = 0.0; // stale: zeroed under the same holding
                ++zeroed;
            }
        }
    });
    for (int i = 1; i <= kWrites; ++i) {
        CSingleLock lock(&App().m_csShared, TRUE);
        for (double& v : App().m_adEcgImport)
            v = i;
        App().m_dHR = i;
        App().m_dSpO2 = i;
        App().m_dSpO2Tick = i;
    }
    worker.join();
    EXPECT_FALSE(torn);
    EXPECT_GT(zeroed, 0);
}
