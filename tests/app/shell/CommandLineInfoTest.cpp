#include "shell/ExportCommandLineInfo.h"
#include "shell/VamberCommandLineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandLineCase {
    std::vector<const char*> args; // after the program's name
    BOOL startedBySwitch;
    int shellCommand;
    const char* fileName;
    BOOL exportAsked;
    const char* testFile;
    const char* outputFile;
};

TEST(CommandLineInfo, CommandLinesGiveTheirFlagsAndNames)
{
    const CommandLineCase cases[] = {
        {{}, FALSE, CCommandLineInfo::FileNew, "", FALSE, "", ""},
        {{"-SmartSoft"}, TRUE, CCommandLineInfo::FileNew, "", FALSE, "", ""},
        // Only the bridge's own switch marks its start.
        {{"/SmartSoft"}, FALSE, CCommandLineInfo::FileNew, "", FALSE, "", ""},
        {{"-smartsoft"}, FALSE, CCommandLineInfo::FileNew, "", FALSE, "", ""},
        // Switches are kept from the framework: "-x" and "/p" do nothing, "f" is the file.
        {{"-x", "f"}, FALSE, CCommandLineInfo::FileOpen, "f", FALSE, "", ""},
        {{"/p", "f"}, FALSE, CCommandLineInfo::FileOpen, "f", FALSE, "", ""},
        {{"/home/jan/test.vmr"}, FALSE, CCommandLineInfo::FileOpen, "/home/jan/test.vmr", FALSE, "", ""},
        // The export: "e" with or without a switch character; the last output name wins.
        {{"e", "t"}, FALSE, CCommandLineInfo::FileOpen, "e", TRUE, "t", ""},
        {{"-e", "t", "o"}, FALSE, CCommandLineInfo::FileOpen, "t", TRUE, "t", "o"},
        {{"e", "t", "o1", "o2"}, FALSE, CCommandLineInfo::FileOpen, "e", TRUE, "t", "o2"},
        {{"f", "e", "t", "o"}, FALSE, CCommandLineInfo::FileOpen, "f", TRUE, "t", "o"},
        {{"E", "t"}, FALSE, CCommandLineInfo::FileOpen, "E", FALSE, "", ""},
    };
    for (const CommandLineCase& c : cases) {
        std::vector<const char*> argv{"vamber"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        SCOPED_TRACE(line);

        CVamberCommandLineInfo start;
        start.ParseArguments(int(argv.size()), argv.data());
        EXPECT_EQ(start.m_bStartedBySwitch, c.startedBySwitch);
        EXPECT_EQ(start.m_nShellCommand, c.shellCommand);
        EXPECT_EQ(start.m_strFileName, c.fileName);

        CExportCommandLineInfo exportInfo;
        exportInfo.ParseArguments(int(argv.size()), argv.data());
        EXPECT_EQ(exportInfo.m_bExport, c.exportAsked);
        EXPECT_EQ(exportInfo.m_strTestFile, c.testFile);
        EXPECT_EQ(exportInfo.m_strOutputFile, c.outputFile);
        // The export's own parsing never opens anything.
        EXPECT_EQ(exportInfo.m_nShellCommand, CCommandLineInfo::FileNew);
    }
}

} // namespace
