// Patient-folder and test-file naming, patient-folder recognition and the server command line.
#include "core/Paths.h"
#include "framework/KelmApp2.h"
#include "framework/KelmCommandLineInfo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// InitInstance is not called: the folder functions tested here work on an object that is just
// constructed.
class NamingApp : public CKelmApp2 {
public:
    NamingApp() : CKelmApp2("Vamber") {}
};

CPatientName Patient(const char* last, const char* first, const char* code, int y, int m, int d)
{
    return CPatientName{last, first, code, COleDateTime(y, m, d, 0, 0, 0)};
}

} // namespace

TEST(KelmApp2Naming, TestDateTitle)
{
    EXPECT_STREQ(CKelmApp2::TestDateToFileTitle(COleDateTime(2004, 3, 3, 9, 5, 7)), "2004-03-03, 09-05-07");
}

TEST(KelmApp2Naming, PatientFolderTitles)
{
    // An empty code leaves no extra space before the comma. Slashes and backslashes become
    // underscores, and a part that is just ".." becomes "__", while dots next to other text stay,
    // as in "Dr." or ".._.._Windows".
    struct Case {
        CPatientName patient;
        const char* title;
    } cases[] = {
        {Patient("Smith", "John", "", 1960, 7, 5), "Smith John, 1960-07-05"},
        {Patient("Smith", "John", "X1", 1960, 7, 5), "Smith John X1, 1960-07-05"},
        // Separators and the names of the folder itself or its parent cannot climb out.
        {Patient("..\\..\\Windows", "John", "", 1960, 7, 5), ".._.._Windows John, 1960-07-05"},
        {Patient("a/b", "..", "", 1960, 7, 5), "a_b __, 1960-07-05"},
        {Patient("Dr. Smith", "J.", "", 1960, 7, 5), "Dr. Smith J., 1960-07-05"},
        // National letters (Windows-1250) stay as they are.
        {Patient("\xA3\xF3\x64\xBC", "\x8C\x77i\xEA\x74y", "", 1999, 12, 31), "\xA3\xF3\x64\xBC \x8C\x77i\xEA\x74y, 1999-12-31"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CKelmApp2::PatientDataToFileTitle(c.patient), c.title) << c.title;
}

TEST(KelmApp2Naming, ProperPatientDir)
{
    // A proper name has one comma, a space and a date of ten characters. "1960-07-5" is one
    // character short, "1960-07-055" one too long, and "a, b, 1960-07-05" has a second comma. The
    // first name may be missing.
    struct Case {
        const char* name;
        int proper;
    } cases[] = {
        {"Smith John, 1960-07-05", 1},  {"Smith, 1960-07-05", 1},     {"Smith John", 0},
        {"Smith,1960-07-05", 0},        {"Smith John, 1960-07-5", 0}, {"Smith John, 1960-07-055", 0},
        {"\xA3\xF3\x64\xBC J, 1960-07-05", 1}, {"a, b, 1960-07-05", 0}, {"", 0},
        {"Smith John, 19600705-xx", 0}, {"Dr. J.R. Smith, 1960-07-05", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKelmApp2::IsProperPatientDir(c.name), c.proper) << c.name;
}

TEST(KelmApp2Naming, WorkingFolderGetsItsBackslashAndResultsFolder)
{
    NamingApp app;
    // Every folder after the drive is created, as for the maker's folder on drive C:.
    for (std::string folder : {std::string("C:\\work"), std::string("C:\\work2\\")}) {
        app.SetWorkingDir(folder.c_str());
        // A backslash is added only where it is missing: "C:\work" becomes "C:\work\", while
        // "C:\work2\" stays as it is.
        std::string expected = folder.back() == '\\' ? folder : folder + "\\";
        EXPECT_STREQ(app.GetWorkingDir(), expected.c_str());
        EXPECT_STREQ(app.GetTestResultDir(), (expected + "Test Results\\").c_str());
        EXPECT_TRUE(std::filesystem::is_directory(Paths::ToHost((expected + "Test Results").c_str())));
    }
    // The loop has left "C:\work2\" as the working folder, so the patient's folder is expected
    // below its results.
    CString dirOf = app.GetPatientDir(Patient("Smith", "John", "", 1960, 7, 5));
    EXPECT_STREQ(dirOf, app.GetTestResultDir() + "Smith John, 1960-07-05\\");
}

TEST(KelmCommandLine, ServerSwitches)
{
    // A switch at the end without its value counts as not given, whereas "x7" counts as given and
    // reads as 0. The first of two equal switches wins. 99999999999 does not fit an int and gives
    // 0, still as a given value.
    struct Case {
        std::vector<const char*> args;
        int window;  // -1: not given
        int params;  // -1: not given
        const char* file;
    } cases[] = {
        {{"/mpServer", "1234", "/mpParams", "5"}, 1234, 5, ""},
        {{"/mpServer", "1234", "/mpParams"}, 1234, -1, ""},
        {{"/mpParams", "x7", "file.vmr"}, -1, 0, "file.vmr"},
        {{"/MPSERVER", "1", "a.vmr"}, -1, -1, "1"},  // case matters: a standard switch, then the file
        {{"/mpParams", "5", "/mpParams", "6"}, -1, 5, ""},
        {{"/mpServer", "99999999999"}, 0, -1, ""},
    };
    for (const Case& c : cases) {
        CKelmCommandLineInfo info;
        // The first argument stands for the program's own name.
        std::vector<const char*> argv{"prog"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        info.ParseArguments(int(argv.size()), argv.data());
        // A value that no case expects, so a call that reports success without storing anything is
        // noticed.
        int v = -7;
        EXPECT_EQ(info.GetParamValue(CKelmCommandLineInfo::ServerWindow, v), c.window >= 0);
        if (c.window >= 0)
            EXPECT_EQ(v, c.window);
        v = -7;
        EXPECT_EQ(info.GetParamValue(CKelmCommandLineInfo::ServerParams, v), c.params >= 0);
        if (c.params >= 0)
            EXPECT_EQ(v, c.params);
        EXPECT_STREQ(info.m_strFileName, c.file);
    }
    // A number that belongs to no switch gives an empty name instead of a null pointer.
    EXPECT_STREQ(CKelmCommandLineInfo::GetParamName(3), "");
}
