// The resource compiler run as the build runs it, on scripts written by the test.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Writes small scripts into a temporary folder, runs the compiler on them as a child process and
// searches the generated source for their strings. Script puts the language line in front of a
// body and returns the path that Compile passes on. Each Compile names the same output file, so
// Emitted shows what the latest run left there, and is empty when there is no file.
class ResourceCompilerTest : public testing::Test {
protected:
    std::string Script(const std::string& name, const std::string& language, const std::string& body)
    {
        const std::string path = m_dir.file(name);
        std::ofstream(path) << "LANGUAGE " << language << "\n" << body;
        return path;
    }
    bool Compile(std::vector<std::string> scripts)
    {
        std::vector<std::string> args = {VAMBER_RC, "--module", "Test", "--kind", "program", "--output", Output()};
        args.insert(args.end(), scripts.begin(), scripts.end());
        return RunProgram(args);
    }
    std::string Output() const { return m_dir.file("resources.cpp"); }
    std::string Emitted() const
    {
        std::ostringstream text;
        text << std::ifstream(Output()).rdbuf();
        return text.str();
    }

    TempDir m_dir;
};

TEST_F(ResourceCompilerTest, ScriptsOfOneLanguageAreJoinedAndMayNotDefineAResourceTwice)
{
    const std::string first = Script("a.en.rc", "LANG_ENGLISH, SUBLANG_ENGLISH_US",
                                     "STRINGTABLE\nBEGIN\n    100 \"from the first\"\nEND\n");
    const std::string second = Script("b.en.rc", "LANG_ENGLISH, SUBLANG_ENGLISH_US",
                                      "STRINGTABLE\nBEGIN\n    101 \"from the second\"\nEND\n");
    // Number 100 is also in the first English script. In another language it is no duplicate, so
    // this run must succeed.
    const std::string polish = Script("a.pl.rc", "LANG_POLISH, SUBLANG_DEFAULT",
                                      "STRINGTABLE\nBEGIN\n    100 \"z pierwszego\"\nEND\n");
    ASSERT_TRUE(Compile({first, second, polish}));
    const std::string emitted = Emitted();
    EXPECT_NE(emitted.find("from the first"), std::string::npos);
    EXPECT_NE(emitted.find("from the second"), std::string::npos);
    EXPECT_NE(emitted.find("z pierwszego"), std::string::npos);

    const std::string again = Script("c.en.rc", "LANG_ENGLISH, SUBLANG_ENGLISH_US",
                                     "STRINGTABLE\nBEGIN\n    100 \"once more\"\nEND\n");
    EXPECT_FALSE(Compile({first, again})) << "string 100 twice in English";
    // The output may still hold the first run's text or be gone. Either passes, as long as nothing
    // of the refused script got in.
    EXPECT_EQ(Emitted().find("once more"), std::string::npos);
}

} // namespace
