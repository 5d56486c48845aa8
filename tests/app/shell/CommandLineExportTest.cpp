// "vamber e TEST OUTPUT": the program started for the text export alone, in the test's process and
// as a real child process without a screen, as the outside programs that read the file start it.
#include "ShellFixture.h"

#include "../../../resources/Vamber/resource.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

class CommandLineExportTest : public ShellTest {
protected:
    // A test file with its conditions and programme (no rows: the row lines are checked against a
    // test made in memory, see the documents' export tests).
    void WriteTest(const std::string& name)
    {
        WriteTestFile(name, "Torvi_Online", Patient(), [](CTestData& data, CPhaseData& phases) {
            data.SetGasCalib(0.985, 1.0125, COleDateTime(2026, 3, 4, 9, 0, 0));
            data.SetAmbient(21, 1002, 40, COleDateTime(2026, 3, 4, 8, 15, 0));
            phases.SetProgramName("Bruce");
        });
    }
    // The columns Sn and HR and a name that is no parameter, as the settings hold them.
    void StoreColumns()
    {
        SetSetting("Settings", "ParamsConfigStr", "Sn\n1\nNope\n1\nHR\n1");
        SetSetting("Settings", "ViewableParamsStr", "1");
    }
    // Runs the built program in the test's folder with 'args'; its exit status, its error output
    // in 'errors'.
    int RunProgram(std::vector<std::string> args, std::string& errors)
    {
        Registry::Close(); // the child opens the settings itself
        std::string program = VAMBER_PROGRAM;
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errorFile = m_dir.file("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_dir.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            return -1;
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        errors = ReadHostFile(errorFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

const char* const kExpected = "Sn\tHR\t\r\n"
                              "\t1/min\t\r\n"
                              "END DATA\r\n"
                              "PhasesProgramName:Bruce\r\n"
                              "DateCalibGas:2026-03-04 09:00:00\r\n"
                              "CalibGasO2Coef:0.9850\r\n"
                              "CalibGasCO2Coef:1.0125\r\n"
                              "Temperature:21\r\n"
                              "Pressure:1002\r\n"
                              "Humidity:40\r\n";

TEST_F(CommandLineExportTest, TheProgramWritesTheExportHeadlessAndEndsWell)
{
    WriteTest("t.vmr");
    StoreColumns();
    std::string errors;
    EXPECT_EQ(RunProgram({"e", "t.vmr", "out.txt"}, errors), 0) << errors;
    EXPECT_EQ(ReadHostFile(m_dir.file("out.txt")), kExpected);
    // The unknown name is told, once, and has no column.
    const size_t told = errors.find("\"Nope\"");
    EXPECT_NE(told, std::string::npos) << errors;
    EXPECT_EQ(errors.find("\"Nope\"", told + 1), std::string::npos) << errors;
}

TEST_F(CommandLineExportTest, AnUncreatableOutputEndsTheProgramWithAFailure)
{
    WriteTest("t.vmr");
    std::string errors;
    EXPECT_NE(RunProgram({"e", "t.vmr", "missing/out.txt"}, errors), 0);
    EXPECT_NE(errors.find("Opening file failed!"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("missing")));
}

TEST_F(CommandLineExportTest, TheExportIsAttemptedOncePerRun)
{
    WriteTest("t.vmr");
    // Without an output name: the start opens the test twice, the failure is told once.
    EXPECT_FALSE(Start({"e", m_dir.file("t.vmr")}));
    CString failed;
    failed.LoadString(IDS_EXPORT_OPEN_FAILED);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, failed);
    EXPECT_EQ(CloseProgram(), 1);
}

TEST_F(CommandLineExportTest, AnExistingOutputIsReplacedWhole)
{
    WriteTest("t.vmr");
    StoreColumns();
    App().SerialSettings(TRUE);
    std::ofstream(m_dir.file("out.txt"), std::ios::binary) << std::string(4096, 'x');
    EXPECT_FALSE(Start({"e", m_dir.file("t.vmr"), m_dir.file("out.txt")}));
    EXPECT_EQ(ReadHostFile(m_dir.file("out.txt")), kExpected);
}

} // namespace
