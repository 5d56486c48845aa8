// The two text exports of an exercise test against files assembled by hand from a small test: the
// menu's "Export to txt file" in the patient's test folder and the export the command line asks
// for, byte for byte.
#include "DocFixture.h"

#include "documents/DocOnlineTest.h"
#include "documents/CrashFile.h"
#include "documents/TextExport.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/OnLineParam.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/Record.h"
#include "measure/rows/TestData.h"

#include "../../../resources/Vamber/resource.h"
#include "core/Paths.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Catalogue indexes and their decimals: 3 BF (1), 4 HR (0), 5 MET (2), 6 VE (1).
// The table shows Sn, Time, Time Real, HR, MET and VE; BF is arranged but not shown; "Bogus" is no
// parameter at all.
constexpr const char* kSelection = "1110111";
constexpr const char* kConfig = "VE\n1\nSn\n0\nTime\n1\nTime Real\n1\nHR\n1\nBogus\n1\nMET\n1\nBF\n1";

struct Row {
    int minutes, seconds;
    double ve, hr, met, bf;
};
// The test started at 23:45:00; row 3 is the one the user removed in the table (table row 4).
constexpr double kNoValue = -1e-100;
const Row kRows[] = {
    {0, 15, 12.34, 87.4, 1.236, 20.06},
    {10, 0, kNoValue, -5.0, 0.0, 0.0},
    {20, 0, 30.0, 120.0, 5.0, 0.0},
    {30, 0, 45.67, 150.6, 7.891, 0.0},
};

const char* const kTableHeader = "VE\tSn\tTime\tTime Real\tHR\tMET\t\r\n"
                                 "L/min\t\thh:mm:ss\thh:mm:ss\t1/min\t\t\r\n";
const char* const kTableRow1 = "12.3\t1\t00:00:15\t23:45:15\t87\t1.24\t\r\n";
const char* const kTableRow2 = "0.0\t2\t00:10:00\t23:55:00\t0\t0.00\t\r\n";
const char* const kTableRow3 = "30.0\t3\t00:20:00\t00:05:00\t120\t5.00\t\r\n";
const char* const kTableRow4 = "45.7\t4\t00:30:00\t00:15:00\t151\t7.89\t\r\n";

class DocTorviTestExportTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        app.m_strPathName = CString(Paths::FromHost(Host("results"))) + "\\";
        app.m_strViewableParams = kSelection;
        app.m_strParamsConfig = kConfig;
    }

    // The small test: four rows at 'interval', started at 23:45:00, its conditions and programme.
    CDocTorviTest* MakeTest(int interval)
    {
        auto* doc = dynamic_cast<CDocTorviTest*>(New(TEST_KIND_ONLINE));
        if (!doc)
            return nullptr;
        CFullBreathMap& map = *doc->m_pFullBreathMap;
        map.SetInterval(interval);
        for (const Row& r : kRows) {
            auto* row = new CRecord;
            row->m_time.SetTime(0, r.minutes, r.seconds);
            (*row)[CRecord::VE] = r.ve;
            (*row)[CRecord::HR] = r.hr;
            (*row)[CRecord::MET] = r.met;
            (*row)[CRecord::BF] = r.bf;
            map.Add(row);
        }
        map.m_dwRemovedBreaths.Add(4);
        doc->m_pTestData->SetTestDate(COleDateTime(2024, 3, 5, 23, 45, 0));
        doc->m_pTestData->SetGasCalib(0.98, 1.01, COleDateTime(2024, 3, 1, 12, 0, 0));
        doc->m_pTestData->SetSpiroCalib(1.02, COleDateTime(2024, 2, 28, 8, 30, 5));
        doc->m_pTestData->SetAmbient(-5, 1013, 45, COleDateTime(2024, 3, 5, 8, 0, 0));
        doc->m_pPhaseData->SetProgramName("Ramp 50");
        return doc;
    }
    // The menu export's file: the test folder of the document's patient and the test's date.
    std::string MenuFile(CDocTorviTest* doc)
    {
        return Paths::ToHost(App().GetTestFolder(doc->m_pPatient) + "2024-03-05, 23-45-00.txt");
    }
    std::string ExportFromMenu(CDocTorviTest* doc)
    {
        doc->OnCmdMsg(ID_EXPORT_TEXT, CN_COMMAND, nullptr);
        return ReadHostFile(MenuFile(doc));
    }
};

TEST_F(DocTorviTestExportTest, MenuExportSkipsRemovedRowsOnlyBreathByBreath)
{
    struct Case {
        int interval;
        std::string expected;
    };
    const Case cases[] = {
        {0, std::string(kTableHeader) + kTableRow1 + kTableRow2 + kTableRow4},
        {15, std::string(kTableHeader) + kTableRow1 + kTableRow2 + kTableRow3 + kTableRow4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        CDocTorviTest* doc = MakeTest(c.interval);
        ASSERT_TRUE(doc);
        std::filesystem::remove(MenuFile(doc));
        EXPECT_EQ(ExportFromMenu(doc), c.expected);
        CString saved;
        saved.LoadString(IDS_EXPORT_SAVED);
        EXPECT_EQ(m_answers->LastText(), saved + " " + App().GetTestFolder(doc->m_pPatient) + "2024-03-05, 23-45-00.txt");
        doc->OnCloseDocument();
    }
}

TEST_F(DocTorviTestExportTest, MenuExportWithNothingSelectedWritesTwoBareLines)
{
    App().m_strViewableParams = "0";
    CDocTorviTest* doc = MakeTest(0);
    ASSERT_TRUE(doc);
    EXPECT_EQ(ExportFromMenu(doc), "\r\n\r\n");
}

TEST_F(DocTorviTestExportTest, AnEarlierExportIsReplacedOnlyWhenTheUserAgrees)
{
    CDocTorviTest* doc = MakeTest(0);
    ASSERT_TRUE(doc);
    const std::string file = MenuFile(doc);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << "earlier";

    m_answers->Answer(IDNO);
    EXPECT_EQ(ExportFromMenu(doc), "earlier");
    CString question;
    question.LoadString(IDS_EXPORT_OVERWRITE);
    EXPECT_EQ(m_answers->LastText(), question);

    m_answers->Answer(IDYES);
    EXPECT_EQ(ExportFromMenu(doc), std::string(kTableHeader) + kTableRow1 + kTableRow2 + kTableRow4);
}

TEST_F(DocTorviTestExportTest, MenuExportWithoutATestFolderReportsTheFailure)
{
    CDocTorviTest* doc = MakeTest(0);
    ASSERT_TRUE(doc);
    // A test folder that cannot be made: a file stands where the results folder should be.
    std::ofstream(Host("blocked"), std::ios::binary) << "x";
    App().m_strPathName = CString(Paths::FromHost(Host("blocked"))) + "\\";
    doc->OnCmdMsg(ID_EXPORT_TEXT, CN_COMMAND, nullptr);
    CString failed;
    failed.LoadString(IDS_EXPORT_OPEN_FAILED);
    EXPECT_EQ(m_answers->LastText(), failed);
}

TEST_F(DocTorviTestExportTest, MenuExportIsEnabledOnceResultsAreAvailable)
{
    CDocTorviTest* doc = MakeTest(0);
    ASSERT_TRUE(doc);
    for (const int state : {int(VS_TEST_OPEN), VS_TEST_OPEN | VS_RESULTS}) {
        App().m_nState = state;
        CCmdUI ui;
        ui.m_nID = ID_EXPORT_TEXT;
        EXPECT_TRUE(doc->OnCmdMsg(ID_EXPORT_TEXT, CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_EQ(ui.m_enabled, (state & VS_RESULTS) != 0);
    }
}

TEST_F(DocTorviTestExportTest, ClockTimeCountsFromTheExportedTestsOwnStart)
{
    // Another test, started in the morning, is open first.
    CDocTorviTest* other = MakeTest(0);
    ASSERT_TRUE(other);
    other->m_pTestData->SetTestDate(COleDateTime(2024, 3, 5, 9, 0, 0));
    CDocTorviTest* doc = MakeTest(0);
    ASSERT_TRUE(doc);
    ASSERT_EQ(App().FindTorviTestDoc(), other);
    EXPECT_EQ(ExportFromMenu(doc), std::string(kTableHeader) + kTableRow1 + kTableRow2 + kTableRow4);
    const std::string out = Host("out.txt");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(App().WriteCommandLineExport(*doc, Paths::FromHost(out)));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(ReadHostFile(out).find("\t00:30:00\t00:15:00\t"), std::string::npos);
}

TEST_F(DocTorviTestExportTest, CommandLineExportWritesEveryRowAndTheConditions)
{
    CDocTorviTest* doc = MakeTest(0);
    ASSERT_TRUE(doc);
    const std::string out = Host("out.txt");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(App().WriteCommandLineExport(*doc, Paths::FromHost(out)));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("\"Bogus\""), std::string::npos) << errors;
    EXPECT_EQ(ReadHostFile(out), "VE\tSn\tTime\tTime Real\tHR\tMET\tBF\t\r\n"
                             "L/min\t\thh:mm:ss\thh:mm:ss\t1/min\t\t1/min\t\r\n"
                             "12.34000000\t1\t00:00:15\t23:45:15\t87\t1.23600000\t20.06000000\t\r\n"
                             "0.00000000\t2\t00:10:00\t23:55:00\t0\t0.00000000\t0.00000000\t\r\n"
                             "30.00000000\t3\t00:20:00\t00:05:00\t120\t5.00000000\t0.00000000\t\r\n"
                             "45.67000000\t4\t00:30:00\t00:15:00\t151\t7.89100000\t0.00000000\t\r\n"
                             "END DATA\r\n"
                             "PhasesProgramName:Ramp 50\r\n"
                             "DateCalibGas:2024-03-01 12:00:00\r\n"
                             "CalibGasO2Coef:0.9800\r\n"
                             "CalibGasCO2Coef:1.0100\r\n"
                             "DateCalibSpiro:2024-02-28 08:30:05\r\n"
                             "CalibSpiroCoef:1.0200\r\n"
                             "Temperature:-5\r\n"
                             "Pressure:1013\r\n"
                             "Humidity:45\r\n");
}

// A fresh installation has no column arrangement stored: the menu export writes the table's
// columns in catalogue order, and the command-line export every catalogue parameter in that order.
TEST_F(DocTorviTestExportTest, WithoutAStoredArrangementTheExportsWriteTheCatalogueOrder)
{
    App().m_strParamsConfig = "";
    CDocTorviTest* doc = MakeTest(15);
    ASSERT_TRUE(doc);
    const std::string menu = ExportFromMenu(doc);
    EXPECT_EQ(menu.substr(0, menu.find("\r\n") + 2), "Sn\tTime\tTime Real\tHR\tMET\tVE\t\r\n");
    EXPECT_NE(menu.find("1\t00:00:15\t23:45:15\t87\t1.24\t12.3\t\r\n"), std::string::npos) << menu;

    const std::string out = Host("out.txt");
    ASSERT_TRUE(App().WriteCommandLineExport(*doc, Paths::FromHost(out)));
    const std::string text = ReadHostFile(out);
    const std::string rows = text.substr(0, text.find("END DATA\r\n"));
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = rows.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(rows.substr(at, end - at));
    ASSERT_EQ(lines.size(), 2u + std::size(kRows)) << text;
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), ONLINE_PARAM_COUNT) << line;
    EXPECT_EQ(lines[0].rfind("Sn\tTime\tTime Real\tBF\tHR\tMET\tVE\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("1\t00:00:15\t23:45:15\t20.06000000\t87\t1.23600000\t12.34000000\t", 0), 0u)
        << lines[2];
}

TEST_F(DocTorviTestExportTest, CommandLineExportToAnUncreatableFileLeavesNothing)
{
    CDocTorviTest* doc = MakeTest(0);
    ASSERT_TRUE(doc);
    const std::string out = Host("missing/out.txt");
    EXPECT_FALSE(App().WriteCommandLineExport(*doc, Paths::FromHost(out)));
    CString failed;
    failed.LoadString(IDS_EXPORT_OPEN_FAILED);
    EXPECT_EQ(m_answers->LastText(), failed);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The decimals the catalogue does not use yet (3 and 4) and the values below zero, in both styles.
TEST(TextExport, ValuesAreWrittenByTheirDecimals)
{
    using Style = CTextExport::Style;
    struct Case {
        double value;
        int decimals;
        const char* table;
        const char* commandLine;
    };
    const Case cases[] = {
        {12.5678, 0, "13", "13"},
        {12.5678, 1, "12.6", "12.56780000"},
        {12.5678, 2, "12.57", "12.56780000"},
        {12.5678, 3, "12.568", "12.56780000"},
        {12.5678, 4, "12.5678", "12.5678"},
        {-1e-100, 3, "0.000", "0.00000000"},
        {-7.0, 4, "0.0000", "0.0000"},
        {3.7, 5, "4", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        EXPECT_EQ(CTextExport::FormatValue(c.value, c.decimals, Style::Table), CString(c.table));
        EXPECT_EQ(CTextExport::FormatValue(c.value, c.decimals, Style::CommandLine), CString(c.commandLine));
    }
}

} // namespace

// A test's files hold personal data: the patient's folder, the test file, its text export and its
// safety copy are their user's alone, whatever the umask, unless the folder they are made in is
// shared with its group on purpose (the set-group-id bit of the results folder, and of the safety
// copies' folder): then its group reads and writes them, and they are the folder's group's.
TEST_F(DocTorviTestExportTest, TheTestsFilesAreTheUsersAloneUnlessTheResultsFolderIsShared)
{
    struct Case {
        const char* results;
        mode_t mode;
        mode_t files;
        mode_t folders;
    };
    const Case cases[] = {{"plain", 0755, 0600, 0700}, {"shared", 02770, 0660, 02770}};
    const mode_t umaskBefore = umask(0); // the loosest: nothing may come from it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        for (const std::string& folder : {Host(c.results), Host("KELM")}) {
            std::filesystem::create_directories(folder);
            ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        }
        App().m_strPathName = CString(Paths::FromHost(Host(c.results))) + "\\";
        CDocTorviTest* doc = MakeTest(15);
        ASSERT_TRUE(doc);
        struct stat results {};
        ASSERT_EQ(stat(Host(c.results).c_str(), &results), 0);
        const auto expect = [&](const std::string& path, mode_t mode) {
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
            EXPECT_EQ(st.st_mode & 07777, mode) << path;
            EXPECT_EQ(st.st_gid, results.st_gid) << path;
        };
        ASSERT_TRUE(doc->OpenCrashFile());
        expect(Paths::ToHost(doc->GetCrashFile()->GetPath()), c.files);
        doc->OnCmdMsg(ID_EXPORT_TEXT, CN_COMMAND, nullptr);
        expect(Paths::ToHost(App().GetTestFolder(doc->m_pPatient)), c.folders);
        expect(MenuFile(doc), c.files);
        doc->SaveTestResult(); // the file's name in the patient's folder
        ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
        expect(Paths::ToHost(doc->GetPathName()), c.files);
        doc->OnCloseDocument();
    }
    umask(umaskBefore);
}
