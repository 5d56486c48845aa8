// Pelvar as a real process: the stand-in SmartSoft program copies data to it, a window of the test
// records what it relays, and the stand-in of Vamber records how Pelvar started it.
#include "BridgeProcess.h"
#include "MessageRecorder.h"

#include "BridgeMessages.h"
#include "SmartFile.h"

#include "core/Paths.h"
#include "core/Registry.h"
#include "ipc/Bus.h"
#include "support/TempDir.h"
#include "support/UiPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string KelmFolder() { return Paths::DriveRoot('C') + "/Kelm"; }

std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (BYTE b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// One length-prefixed field of the patient record, filled to 'capacity' characters after the text
// with 0xEE bytes (which must never show in the file).
void PutField(std::vector<BYTE>& record, size_t offset, size_t capacity, const std::string& text)
{
    record[offset] = BYTE(text.size());
    for (size_t i = 0; i < capacity; ++i)
        record[offset + 1 + i] = i < text.size() ? BYTE(text[i]) : 0xEE;
}

class PelvarProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(KelmFolder());
        // The stand-in of Vamber, where a newly created key expects it.
        fs::copy_file(FAKE_STARTED, Vamber(), fs::copy_options::overwrite_existing);
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Kelm\\Pelvar");
    }
    void TearDown() override
    {
        if (m_pelvar && m_pelvar->Running()) {
            PostMessage(FindWindow(BridgeMessages::PelvarClass, nullptr), WM_CLOSE, 0, 0);
            m_pelvar->WaitForExit();
        }
        fs::remove_all(KelmFolder());
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Kelm\\Pelvar");
    }

    static std::string Vamber() { return KelmFolder() + "/Vamber"; }

    void StartPelvar()
    {
        m_pelvar = std::make_unique<CBridgeProcess>(PELVAR);
        ASSERT_TRUE(UiPump::RunUntil([] { return FindWindow(BridgeMessages::PelvarClass, nullptr) != nullptr; }))
            << m_pelvar->Errors();
    }

    // Copies the data of the script's lines to Pelvar with the stand-in SmartSoft program
    // 'program'; true when every datum was handled.
    bool Copy(const std::vector<std::string>& lines, const std::string& program = FAKE_SMARTSOFT)
    {
        std::ofstream(m_temp.file("script")) << [&] {
            std::string all;
            for (const std::string& l : lines)
                all += l + "\n";
            return all;
        }();
        CBridgeProcess smartSoft(program, {m_temp.file("script")});
        return smartSoft.WaitForExit() == 0;
    }

    static std::vector<std::string> StartedLog()
    {
        std::ifstream in(Vamber() + ".log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDir m_temp;
    std::unique_ptr<CBridgeProcess> m_pelvar;
};

TEST_F(PelvarProcessTest, RelaysEachDatumAsItsCodesAndIgnoresShortOnes)
{
    CMessageRecorder recorder(BridgeMessages::SmartSoftImport);
    StartPelvar();
    struct Case {
        const char* datum;
        std::vector<Posted> posted;
    };
    const Case cases[] = {
        {"777 7800960078005000", {{777, 0x00960078}, {775, 0x00500078}}}, // load 120, HR 150, BP 120/80
        {"777 0000000000000000", {{777, 0}, {775, 0}}},                   // heart rate 0 still posts both
        {"776 0100", {{776, 1}}},
        {"776 0200", {{776, 2}}},
        {"778 3412", {{778, 0x1234}}},
        {"781 FFFF", {{781, 0xFFFF}}},
        {"783 0100", {{783, 1}}},
        {"850 05000C00", {{850, 0x0005000C}}}, // first word high, second low, unscaled
        {"777 78009600780050", {}},           // one byte short
        {"776 01", {}},
        {"850 050000", {}},
        {"776", {}},
        {"900 01000200", {}}, // not a SmartSoft datum
    };
    std::vector<std::string> script;
    std::vector<Posted> expected;
    for (const Case& c : cases) {
        script.push_back(c.datum);
        expected.insert(expected.end(), c.posted.begin(), c.posted.end());
    }
    ASSERT_TRUE(Copy(script));
    // Everything Pelvar posted was posted before it answered the last copy.
    ASSERT_TRUE(recorder.WaitForCount(expected.size()));
    UiPump::Pump();
    EXPECT_EQ(recorder.Messages(), expected);
}

TEST_F(PelvarProcessTest, PatientReachesTheStartedProgramAsTheExactFile)
{
    CMessageRecorder recorder(BridgeMessages::SmartSoftImport);
    StartPelvar();
    struct Case {
        const char* surname;
        const char* firstName;
        const char* code;
        BYTE sex;
        const char* sexLine;
    };
    // "\xA3\xF3d\x9F" is "Łódź" and "\xB9" "ą" in the ANSI code page, as SmartSoft sends them.
    const Case cases[] = {
        {"X", "Abcdefghijklmnopqrstuvwxyzab", "001X", 0, "004F"},
        {"Ko\xB9tek", "\xA3\xF3" "d\x9F", "P-20", 1, "004M"},
        {"Nowak", "J", "12345678901234567890", 2, "004M"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surname);
        std::vector<BYTE> record(95, 0);
        PutField(record, 0, 28, c.surname);
        PutField(record, 29, 28, c.firstName);
        PutField(record, 58, 20, c.code);
        PutField(record, 79, 10, "1980-05-17");
        record[90] = c.sex;
        record[91] = 175; // height 175 cm, unaligned
        record[93] = 80;  // weight 80 kg
        ASSERT_TRUE(Copy({"779 " + Hex(record)}));
        ++run;
        ASSERT_TRUE(recorder.WaitForCount(size_t(run)));
        EXPECT_EQ(recorder.Messages().back(), (Posted{779, 0}));

        const std::string expected = std::string("000") + c.code + "\r\n001" + c.surname + "\r\n002" + c.firstName +
                                     "\r\n0031980-05-17\r\n" + c.sexLine + "\r\n011175\r\n01280\r\n";
        const std::string file = Paths::ToHost(CSmartFile::Path);
        EXPECT_EQ(ReadHostFile(file), expected);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The stand-in of Vamber found the same bytes when it started.
        ASSERT_TRUE(UiPump::RunUntil([&] { return StartedLog().size() == size_t(3 * run); }));
        EXPECT_EQ(ReadHostFile(Vamber() + ".patient"), expected);
    }
    const std::vector<std::string> log = StartedLog();
    EXPECT_EQ(log[0], "args -SmartSoft");
    EXPECT_EQ(log[1], "folder " + fs::canonical(KelmFolder()).string());
    EXPECT_EQ(log[2], "show 3"); // maximised
}

TEST_F(PelvarProcessTest, SecondCopyEndsAtOnceAndSettingsAreWrittenOnClose)
{
    StartPelvar();
    CBridgeProcess second(PELVAR);
    EXPECT_EQ(second.WaitForExit(), 0);
    int windows = 0;
    for (const WindowEntry& w : TopLevelWindows())
        windows += w.className == BridgeMessages::PelvarClass;
    EXPECT_EQ(windows, 1);

    PostMessage(FindWindow(BridgeMessages::PelvarClass, nullptr), WM_CLOSE, 0, 0);
    EXPECT_EQ(m_pelvar->WaitForExit(), 0) << m_pelvar->Errors();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Kelm\\Pelvar", 0, KEY_READ, &key), ERROR_SUCCESS);
    char value[64] = {};
    DWORD size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Name", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(value, "Vamber");
    EXPECT_EQ(size, 7u);
    size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Path", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, "C:\\Kelm");
    RegCloseKey(key);
}

TEST_F(PelvarProcessTest, WithAPermittedSenderAnotherProgramChangesNothing)
{
    // The lab's SmartSoft program; the build's stand-in is another program.
    const std::string permitted = KelmFolder() + "/SmartSoft";
    fs::copy_file(FAKE_SMARTSOFT, permitted, fs::copy_options::overwrite_existing);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Kelm\\Pelvar", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    const CString path = Paths::FromHost(permitted);
    RegSetValueEx(key, "Permitted Sender", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.GetString()),
                  DWORD(path.GetLength() + 1));
    RegCloseKey(key);

    CMessageRecorder recorder(BridgeMessages::SmartSoftImport);
    StartPelvar();
    std::vector<BYTE> record(95, 0);
    PutField(record, 0, 28, "Intruder");
    ASSERT_TRUE(Copy({"776 0100", "779 " + Hex(record)}));
    ASSERT_TRUE(Copy({"776 0200"}, permitted));
    ASSERT_TRUE(recorder.WaitForCount(1));
    UiPump::Pump();
    EXPECT_EQ(recorder.Messages(), (std::vector<Posted>{{776, 2}}));
    EXPECT_FALSE(fs::exists(Paths::ToHost(CSmartFile::Path)));
    EXPECT_TRUE(StartedLog().empty());
}

} // namespace
