/*
 * Checks a Windows-style registry kept in a database file. The fixture points VAMBER_SETTINGS at a
 * fresh file and closes the registry, so that the next call opens that file; the tests then
 * create, read, list and delete keys through the Reg functions and the small helpers. Other tests
 * damage the file, look at its permissions or watch it from a second process. For the race test
 * the program starts itself again as a writer, which does its work during static initialisation
 * and ends before any test runs.
 */
#include "core/Registry.h"
#include "core/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The program must declare this itself. It is handed to posix_spawn so that the writers inherit
// the variables set here, the database path among them.
extern char** environ;

namespace {

// ---- Helpers ------------------------------------------------------------------------------------

HKEY Create(HKEY parent, const char* path, DWORD* disposition = nullptr, REGSAM access = KEY_ALL_ACCESS)
{
    // EXPECT is used because ASSERT needs a function that returns void. After a failure the test
    // goes on with whatever handle it has, null at the start.
    HKEY key = nullptr;
    DWORD d = 0;
    EXPECT_EQ(RegCreateKeyEx(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, &d),
              ERROR_SUCCESS)
        << path;
    if (disposition)
        *disposition = d;
    return key;
}

// Returns the code unchecked, so that tests can expect failures too. The handle is cleared first,
// so an old one is not mistaken for the result.
LONG Open(HKEY parent, const char* path, HKEY& key, REGSAM access = KEY_ALL_ACCESS)
{
    key = nullptr;
    return RegOpenKeyEx(parent, path, 0, access, &key);
}

// Stores exactly the bytes given and adds no terminating zero; callers that want one for a text
// must put it into the string.
LONG SetBytes(HKEY key, const char* name, DWORD type, const std::string& bytes)
{
    return RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
}

LONG SetDword(HKEY key, const char* name, DWORD value)
{
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The value's type and bytes read with the size protocol: ask for the size, then read.
LONG Query(HKEY key, const char* name, DWORD& type, std::string& bytes)
{
    DWORD size = 0;
    LONG rc = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Even for an empty value data() is not null, so the second call is a read and not another
    // question for the size.
    bytes.assign(size, '\0');
    rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &size);
    // Takes the count from the second call, as that is the one that belongs to the bytes just
    // read.
    bytes.resize(size);
    return rc;
}

DWORD QueryDword(HKEY key, const char* name)
{
    DWORD type = 0;
    std::string bytes;
    EXPECT_EQ(Query(key, name, type, bytes), ERROR_SUCCESS) << name;
    EXPECT_EQ(type, REG_DWORD);
    DWORD v = 0;
    // Copies no more than arrived, so a failed query or a short value gives zeros in the rest and
    // does not read past the string.
    std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof v));
    return v;
}

std::vector<std::string> SubKeys(HKEY key)
{
    std::vector<std::string> names;
    // One more than the longest key name, for the terminating zero.
    char name[REG_MAX_KEY_NAME + 1];
    for (DWORD i = 0;; ++i) {
        // Goes in as the room with the zero and comes out as the length without it, so it must be
        // set again in each round.
        DWORD length = sizeof name;
        LONG rc = RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(length, std::strlen(name));
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> ValueNames(HKEY key)
{
    std::vector<std::string> names;
    std::vector<char> name(REG_MAX_VALUE_NAME + 1);
    for (DWORD i = 0;; ++i) {
        DWORD length = DWORD(name.size());
        LONG rc = RegEnumValue(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        // Built from the reported length and not from the zero, so a wrong length shows up in the
        // comparison of names.
        names.emplace_back(name.data(), length);
    }
    return names;
}

// ---- A writer process for the concurrency tests --------------------------------------------------

constexpr const char* kWriterEnv = "VAMBER_REGISTRY_WRITER";
// Carries the number of the pipe's reading end as decimal text; a writer needs it together with
// kWriterEnv.
constexpr const char* kGateEnv = "VAMBER_REGISTRY_GATE";
// Rounds per writer. The parent uses the same number to work out which values and keys it must
// find.
constexpr int kWrites = 150;

// In a writer process: waits at the gate (a pipe the parent closes to start all writers at once),
// then writes its own values, one shared value and races for the same new keys. Exit code 0 when
// every call succeeded.
int RunWriter(const char* id)
{
    int gate = std::atoi(std::getenv(kGateEnv));
    char c;
    // Nothing is ever sent through the pipe. The read blocks until the last writing end is closed
    // and then returns 0, which ends the loop.
    while (read(gate, &c, 1) > 0) {
    }
    close(gate);
    int failures = 0;
    DWORD created = 0;
    for (int i = 0; i < kWrites; ++i) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // The path is opened anew in every round, so the writers also race to create the Race key
        // itself at the start.
        if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Race", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           &disposition) != ERROR_SUCCESS) {
            // Without a key the rest of the round has nothing to write to, so it counts as one
            // failure.
            ++failures;
            continue;
        }
        // The id keeps the names of the writers apart: writer 1 in round 7 sets "p1-7".
        std::string name = std::string("p") + id + "-" + std::to_string(i);
        if (SetDword(key, name.c_str(), DWORD(i)) != ERROR_SUCCESS)
            ++failures;
        // Every writer overwrites this one value. The added zero is stored with the text and lets
        // the parent see whether the whole text arrived.
        if (SetBytes(key, "Shared", REG_SZ, name + '\0') != ERROR_SUCCESS)
            ++failures;
        HKEY fresh = nullptr;
        std::string freshName = "New\\k" + std::to_string(i);
        if (RegCreateKeyEx(key, freshName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &fresh, &disposition) !=
            ERROR_SUCCESS)
            ++failures;
        else {
            // Adds 1 only when this writer made the key. The writers' counts together must later
            // equal the number of keys.
            created += disposition == REG_CREATED_NEW_KEY;
            RegCloseKey(fresh);
        }
        RegCloseKey(key);
    }
    // The count goes back to the parent through the registry, because the exit code only tells
    // success from failure.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Race", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS ||
        SetDword(key, (std::string("created-") + id).c_str(), created) != ERROR_SUCCESS)
        ++failures;
    RegCloseKey(key);
    // Closed by hand, because the caller leaves with _exit, which runs no destructors or exit
    // handlers.
    Registry::Close();
    return failures == 0 ? 0 : 1;
}

// The test program started as a writer does its work before any test runs, and ends.
const bool g_writer = [] {
    // Runs while g_writer is initialised, before main. In a normal test run the variable is not
    // set and the start goes on.
    if (const char* id = std::getenv(kWriterEnv))
        _exit(RunWriter(id));
    return false;
}();

// ---- Fixture ------------------------------------------------------------------------------------

// Each test gets its own settings database.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.file("settings.db");
        setenv("VAMBER_SETTINGS", m_path.c_str(), 1);
        // The open store is shared by the whole process. Closing it makes the next call read the
        // variable and open this test's file.
        Registry::Close();
    }
    void TearDown() override
    {
        // Must come before m_dir is destroyed, since the database lies in that folder.
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
    }

    TempDir m_dir;
    std::string m_path;
};

} // namespace

TEST_F(RegistryTest, CreateTellsWhetherTheKeyIsNewAndKeepsItsCase)
{
    DWORD disposition = 0;
    // Creates every missing key along the path in one call and accepts the closing backslash.
    HKEY kelm = Create(HKEY_CURRENT_USER, "Software\\Kelm\\Vamber\\Settings\\Views\\CViewChart\\", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(kelm);

    // The rows build on each other: "Common Settings" is new in the third row and is then found
    // under another spelling in the fourth.
    struct Case {
        const char* path;
        DWORD disposition;
    } cases[] = {
        {"SOFTWARE\\KELM\\VAMBER", REG_OPENED_EXISTING_KEY},
        {"software\\kelm\\vamber\\settings\\views\\cviewchart", REG_OPENED_EXISTING_KEY},
        {"Software\\KELM\\Common Settings", REG_CREATED_NEW_KEY},
        {"Software\\Kelm\\common settings", REG_OPENED_EXISTING_KEY},
        {"Software\\Kelm", REG_OPENED_EXISTING_KEY},
        {"", REG_OPENED_EXISTING_KEY},
    };
    for (const Case& t : cases) {
        HKEY key = Create(HKEY_CURRENT_USER, t.path, &disposition);
        EXPECT_EQ(disposition, t.disposition) << t.path;
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Kelm", key), ERROR_SUCCESS);
    // The spelling of the first creation stays: opening "VAMBER" did not rename "Vamber".
    EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Common Settings", "Vamber"}));
    RegCloseKey(key);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software", key), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(key), std::vector<std::string>{"Kelm"});
    RegCloseKey(key);
}

TEST_F(RegistryTest, PathsAndHandlesAreChecked)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // One character over the limit. Dropping one with substr(1) gives the longest name that is
    // still accepted.
    std::string longName(REG_MAX_KEY_NAME + 1, 'x');
    struct Case {
        std::string path;
        LONG rc;
    } cases[] = {
        {"\\Software", ERROR_BAD_PATHNAME},
        {"Software\\\\Kelm", ERROR_BAD_PATHNAME},
        {"Software\\" + longName, ERROR_INVALID_PARAMETER},
        {"Software\\" + longName.substr(1), ERROR_SUCCESS},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, t.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 &disposition),
                  t.rc)
            << t.path;
        if (t.rc == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Missing", key), ERROR_FILE_NOT_FOUND);
    // Without a place to put the handle the call is refused.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);

    HKEY open = Create(HKEY_CURRENT_USER, "Software\\Kelm");
    EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
    // A closed handle stays dead: it is neither reused nor accepted.
    EXPECT_EQ(RegCloseKey(open), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(open, "x", 1), ERROR_INVALID_HANDLE);
    // An empty path would open the same key again, so the refusal comes from the dead handle and
    // not from the path.
    EXPECT_EQ(Open(open, "", key), ERROR_INVALID_HANDLE);
    // A number that was never given out as a handle is refused in the same way as a closed one.
    EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(std::uintptr_t(0x1234)), "x", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AccessRightsOfAHandleAreEnforced)
{
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Kelm\\Pelvar"));
    HKEY read = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Kelm", read, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(read, "x", 1), ERROR_ACCESS_DENIED);
    // No value "x" exists, as setting it was refused, yet the answer is access denied and not file
    // not found: the right is checked first.
    EXPECT_EQ(RegDeleteValue(read, "x"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyEx(read, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition),
              ERROR_ACCESS_DENIED);
    // Opening an existing key through it needs no right to create.
    EXPECT_EQ(RegCreateKeyEx(read, "Pelvar", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(sub);
    // The refused creation of "New" left no key behind.
    EXPECT_EQ(SubKeys(read), std::vector<std::string>{"Pelvar"});
    RegCloseKey(read);

    HKEY write = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Kelm", write, KEY_WRITE), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(write, "x", 1), ERROR_SUCCESS);
    DWORD size = 0;
    // The value was just set, so this failure can only come from the missing right to read.
    EXPECT_EQ(RegQueryValueEx(write, "x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(write);
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseKeepTheirCaseAndEveryByte)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kelm\\Vamber\\Test options\\Stabilisation");
    // Names as the program writes them, misspellings and double blanks included.
    const char* names[] = {"Stabil O2 Gas Contretation", "Stabil O2Head  Coef", "Stabil O2Head Coef",
                           "Ctrl 05", "\xA3\xF3\x64\x9F", ""};
    // Each value holds its own index, so the queries below show which name was matched. Two of the
    // names differ only in one blank.
    for (size_t i = 0; i < std::size(names); ++i)
        ASSERT_EQ(SetDword(key, names[i], DWORD(i)), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(key, "STABIL O2 GAS CONTRETATION"), 0u);
    EXPECT_EQ(QueryDword(key, "stabil o2head  coef"), 1u);
    EXPECT_EQ(QueryDword(key, "Stabil O2Head Coef"), 2u);
    EXPECT_EQ(QueryDword(key, "\xB3\xD3\x44\x8F"), 4u); // the same word in the other case
    EXPECT_EQ(QueryDword(key, nullptr), 5u);             // the key's default value
    // Replaces the data of "Ctrl 05" but keeps its name and place, as the list of names below
    // shows.
    ASSERT_EQ(SetDword(key, "CTRL 05", 33), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(key, "ctrl 05"), 33u);
    std::vector<std::string> expected(std::begin(names), std::end(names));
    EXPECT_EQ(ValueNames(key), expected);

    // Every byte but the terminating zero survives in a name.
    std::string all;
    // The counter is an int, since an eight-bit one would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    ASSERT_EQ(SetDword(key, all.c_str(), 7), ERROR_SUCCESS);
    // A new value is listed last, so the long name is expected at the end.
    EXPECT_EQ(ValueNames(key).back(), all);
    EXPECT_EQ(QueryDword(key, all.c_str()), 7u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brask\\Tombel Import");
    // The lengths are written out because a string built from a literal alone stops at its first
    // zero. "10, 20, 300, 400" has 16 characters, and 17 with its zero.
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {"HR_Freq", REG_DWORD, std::string("\x02\x00\x00\x00", 4)},
        {"Big", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"WindowPosition", REG_SZ, std::string("10, 20, 300, 400\0", 17)},
        {"TombelPath", REG_EXPAND_SZ, std::string("%ProgramFiles%\\Cardiax\0", 23)},
        {"List", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
        {"National", REG_SZ, std::string("\xA3\xF3\x64\x9F \x80\x81\x83\x88\x90\x98\0", 12)},
        {"NoZero", REG_SZ, std::string("abc", 3)},
        {"Blob", REG_BINARY, std::string("\x00\xFF\x00\x7F\x80", 5)},
        {"Empty", REG_BINARY, std::string()},
        {"Odd", REG_DWORD, std::string("\x01\x02", 2)},
    };
    for (const Case& t : cases)
        ASSERT_EQ(SetBytes(key, t.name, t.type, t.bytes), ERROR_SUCCESS) << t.name;
    // Read back only after all are set, so that one value spoiling another would show. Bytes come
    // back as given even when they do not suit the type, such as a REG_DWORD of two bytes.
    for (const Case& t : cases) {
        DWORD type = 0;
        std::string bytes;
        ASSERT_EQ(Query(key, t.name, type, bytes), ERROR_SUCCESS) << t.name;
        EXPECT_EQ(type, t.type) << t.name;
        EXPECT_EQ(bytes, t.bytes) << t.name;
    }
    // A value set again takes the new type and bytes.
    ASSERT_EQ(SetBytes(key, "HR_Freq", REG_SZ, std::string("2\0", 2)), ERROR_SUCCESS);
    DWORD type = 0;
    std::string bytes;
    ASSERT_EQ(Query(key, "hr_freq", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, std::string("2\0", 2));
    // Null data is refused when the size says that there are bytes to read.
    EXPECT_EQ(RegSetValueEx(key, "Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    // One byte over the limit for the data of a value.
    std::string tooBig(REG_MAX_DATA + 1, 'x');
    EXPECT_EQ(SetBytes(key, "Bad", REG_BINARY, tooBig), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryFollowsTheBufferSizeProtocol)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kelm\\Pelvar");
    ASSERT_EQ(SetBytes(key, "Execute Program Name", REG_SZ, std::string("Lumtar\0", 7)), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // With a null buffer the call succeeds and reports the size needed: six letters and the zero
    // make 7.
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);

    char buffer[20];
    // The marker shows later which bytes the calls left alone.
    std::memset(buffer, '#', sizeof buffer);
    // One byte too few. The type is cleared as well, to show that size and type are reported even
    // when the data does not fit.
    size = 6;
    type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Name", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(buffer[0], '#'); // nothing written on failure

    // A buffer of exactly the needed size is enough, and the byte behind it must still hold the
    // marker.
    size = 7;
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "Lumtar");
    EXPECT_EQ(buffer[7], '#');

    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Path", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size),
              ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, because the call could not know how much room there is.
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Name", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);
    // Type only.
    type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Execute Program Name", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationOrderAndIndexes)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kelm\\Vamber");
    for (const char* name : {"Settings", "connection", "Weather conditions", "Print Config", "_under", "Test options"})
        RegCloseKey(Create(key, name));
    // Subkeys in name order ignoring case.
    EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"_under", "connection", "Print Config", "Settings",
                                                      "Test options", "Weather conditions"}));

    // Values in the order they were first set; setting again keeps the place, deleting and
    // setting again moves to the end.
    for (const char* name : {"Temperature", "Pressure", "Humidity", "Config", "COM"})
        ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
    // Index 1 stays with "Pressure" despite the other spelling, and its data becomes 2, which
    // RegEnumValue must return below.
    ASSERT_EQ(SetDword(key, "pressure", 2), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(key, "HUMIDITY"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, "Humidity", 3), ERROR_SUCCESS);
    // Humidity was third. Deleting it moved Config and COM up, and setting it again put it last.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Temperature", "Pressure", "Config", "COM", "Humidity"}));

    // Each index gives its entry with its data; past the end there is no more.
    char name[32];
    DWORD length = sizeof name, type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(RegEnumValue(key, 1, name, &length, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Pressure");
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 2u);
    length = sizeof name;
    // Five values have the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(RegEnumValue(key, 5, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    length = 8; // "Pressure" needs 9 with its zero
    EXPECT_EQ(RegEnumValue(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = sizeof name;
    BYTE small[2];
    size = sizeof small;
    // Here the name fits and the data does not: the value needs four bytes and the buffer has two.
    // The size needed is still reported.
    EXPECT_EQ(RegEnumValue(key, 1, name, &length, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    length = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(key, 6, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    length = 6; // "_under" needs 7
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
    FILETIME written;
    // The longest lengths are counted without the terminating zero, so a caller must add one for a
    // name buffer.
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                              &maxValue, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 6u);
    EXPECT_EQ(maxSubKey, 18u); // "Weather conditions"
    EXPECT_EQ(values, 5u);
    EXPECT_EQ(maxValueName, 11u); // "Temperature"
    EXPECT_EQ(maxValue, 4u);
    // A FILETIME counts steps of 100 nanoseconds from the year 1601, so for any present-day time
    // the upper half is not zero.
    EXPECT_NE(written.dwHighDateTime, 0u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteRules)
{
    HKEY kelm = Create(HKEY_CURRENT_USER, "Software\\Kelm");
    RegCloseKey(Create(kelm, "Vamber\\Settings\\Advanced"));
    // This handle stays open while its key is deleted, to see how it behaves afterwards.
    HKEY advanced = nullptr;
    ASSERT_EQ(Open(kelm, "Vamber\\Settings\\Advanced", advanced), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(advanced, "MASampleSize", 12), ERROR_SUCCESS);

    // The order of the rows matters: "Vamber\Settings" is refused while Advanced exists and can be
    // deleted once that leaf is gone. Vamber itself stays for the steps below.
    struct Case {
        const char* subKey;
        LONG rc;
    } cases[] = {
        {"Vamber", ERROR_ACCESS_DENIED},          // has subkeys
        {"Vamber\\Settings", ERROR_ACCESS_DENIED},
        {"Vamber\\Missing", ERROR_FILE_NOT_FOUND},
        {"VAMBER\\SETTINGS\\ADVANCED", ERROR_SUCCESS}, // a leaf goes, with its values
        {"Vamber\\Settings\\Advanced", ERROR_FILE_NOT_FOUND},
        {"Vamber\\Settings", ERROR_SUCCESS},
    };
    for (const Case& t : cases)
        EXPECT_EQ(RegDeleteKey(kelm, t.subKey), t.rc) << t.subKey;
    // A handle to a deleted key fails as deleted, and the values did not survive.
    EXPECT_EQ(SetDword(advanced, "MASampleSize", 1), ERROR_KEY_DELETED);
    RegCloseKey(advanced);
    RegCloseKey(Create(kelm, "Vamber\\Settings\\Advanced", nullptr));
    ASSERT_EQ(Open(kelm, "Vamber\\Settings\\Advanced", advanced), ERROR_SUCCESS);
    DWORD size = 0;
    // The key made again under the same path starts empty; the old value does not come back with
    // the name.
    EXPECT_EQ(RegQueryValueEx(advanced, "MASampleSize", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(advanced);

    // The tree goes whole; without a subkey only what lies below the key goes.
    HKEY vamber = nullptr;
    ASSERT_EQ(Open(kelm, "Vamber", vamber), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(vamber, "v", 1), ERROR_SUCCESS);
    // With a null subkey the key is emptied, here of Settings and the value "v", but stays itself,
    // so the handle still works in the next lines.
    EXPECT_EQ(RegDeleteTree(vamber, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(vamber), std::vector<std::string>{});
    EXPECT_EQ(ValueNames(vamber), std::vector<std::string>{});
    // Gives the key a tree again, so that the next deletion has several levels to remove.
    RegCloseKey(Create(vamber, "a\\b\\c"));
    EXPECT_EQ(RegDeleteTree(kelm, "vamber"), ERROR_SUCCESS);
    // This time the key went with its tree, and the open handle reports it as deleted.
    EXPECT_EQ(RegFlushKey(vamber), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteTree(kelm, "Vamber"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SubKeys(kelm), std::vector<std::string>{});
    RegCloseKey(vamber);

    EXPECT_EQ(RegDeleteValue(kelm, "none"), ERROR_FILE_NOT_FOUND);
    // A null subkey is a wrong argument, while the empty one below means the key of the handle
    // itself.
    EXPECT_EQ(RegDeleteKey(kelm, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED); // a hive stays
    RegCloseKey(kelm);
}

TEST_F(RegistryTest, HivesAreSeparateAndTheStoreLastsInItsFile)
{
    HKEY key = nullptr;
    // Both hives start with their Software key, as on every system.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", key, KEY_WRITE), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software", key), ERROR_SUCCESS);
    RegCloseKey(key);

    key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brask\\Tombel Import");
    ASSERT_EQ(SetDword(key, "AlwaysOnTop", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    // The key was made in the machine hive only, so looking for it in the user's hive must fail.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Brask", key), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(Registry::DatabasePath(), m_path);
    struct stat st {};
    ASSERT_EQ(stat(m_path.c_str(), &st), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::filesystem::exists(m_path + "-wal")); // write-ahead log in use
    EXPECT_EQ(Registry::SetAsideNotice(), "");

    // Drops the open store, so that the value below has to come from the file. The path is also
    // spelt differently from when the key was made.
    Registry::Close();
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\Brask\\Tombel Import", key, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(key, "AlwaysOnTop"), 1u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DefaultPathIsUnderTheConfigurationFolder)
{
    unsetenv("VAMBER_SETTINGS");
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // The new variables take effect only when the store is opened again.
    Registry::Close();
    // The first use of the registry makes the folder and the database, so it must come before the
    // checks.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Kelm"));
    EXPECT_EQ(Registry::DatabasePath(), config.path() + "/vamber/settings.db");
    EXPECT_TRUE(std::filesystem::exists(config.path() + "/vamber/settings.db"));
    struct stat st {};
    ASSERT_EQ(stat((config.path() + "/vamber").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The local folder is removed when this function returns, before TearDown runs, so the store
    // has to be closed here.
    Registry::Close();
}

TEST_F(RegistryTest, ADamagedDatabaseIsSetAsideAndReplaced)
{
    struct Damage {
        const char* what;
        void (*apply)(const std::string& path);
    } damages[] = {
        {"not a database",
         [](const std::string& path) {
             // Plain filler, so that the file does not begin like a database at all.
             std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
         }},
        {"a damaged page",
         [](const std::string& path) {
             // A real store whose second page (the first table's tree) is overwritten.
             HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kelm\\Vamber");
             for (int i = 0; i < 200; ++i)
                 SetDword(key, ("value " + std::to_string(i)).c_str(), DWORD(i));
             RegCloseKey(key);
             // The store is closed before its file is changed underneath it.
             Registry::Close();
             // Opening for reading and writing keeps the rest of the file; an ofstream would have
             // emptied it.
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             // Pages are 4096 bytes here, so the second one covers the offsets 4096 to 8191.
             f.seekp(4096);
             f << std::string(4096, '\xA5');
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // The store is closed first and the folder emptied next, so that no log or set-aside file
        // of the round before is left.
        Registry::Close();
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
            std::filesystem::remove(e.path());
        d.apply(m_path);
        std::ifstream in(m_path, std::ios::binary);
        // The bytes are saved before the registry touches the file. The extra parentheses keep the
        // line from being read as a function declaration.
        std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        // Capturing starts before the notice is asked for, because that call opens the store,
        // finds the damage and writes the message.
        testing::internal::CaptureStderr();
        CString notice = Registry::SetAsideNotice();
        std::string message = testing::internal::GetCapturedStderr();
        // Stops here on failure, since the notice is used below as the path of the file that was
        // kept.
        ASSERT_FALSE(notice.IsEmpty());
        EXPECT_NE(message.find(notice.str()), std::string::npos) << message;
        // ".damaged-" has 9 characters. What follows it in the name is left open.
        EXPECT_EQ(notice.Left(int(m_path.size()) + 9), (m_path + ".damaged-").c_str());
        // The damaged file is kept byte for byte under its new name.
        std::ifstream kept(notice.str(), std::ios::binary);
        std::string keptBytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(keptBytes, damaged);

        // The fresh store works and starts empty.
        HKEY key = nullptr;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Kelm", key), ERROR_FILE_NOT_FOUND);
        key = Create(HKEY_CURRENT_USER, "Software\\Kelm");
        EXPECT_EQ(SetDword(key, "x", 1), ERROR_SUCCESS);
        RegCloseKey(key);
        // The next start finds it healthy and has nothing to say.
        Registry::Close();
        EXPECT_EQ(Registry::SetAsideNotice(), "");
    }
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing)
{
    constexpr int kWriters = 3;
    int gate[2];
    // Only the reading end goes to the writers, so that closing ours ends their wait.
    ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
    // Clears the close-on-exec flag, so the writers inherit the reading end under the same number
    // as in the variable.
    fcntl(gate[0], F_SETFD, 0);
    setenv(kGateEnv, std::to_string(gate[0]).c_str(), 1);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        std::string id = std::to_string(w);
        // Set anew before each start, as a child gets a copy of the environment of that moment.
        setenv(kWriterEnv, id.c_str(), 1);
        char* argv[] = {const_cast<char*>("/proc/self/exe"), nullptr};
        pid_t pid = 0;
        // Starts this same program again. With the variables set, the copy becomes a writer and
        // does not run the tests.
        ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
        writers.push_back(pid);
    }
    // Removed again, so that a program started later from here does not take itself for a writer.
    unsetenv(kWriterEnv);
    unsetenv(kGateEnv);
    close(gate[0]);
    close(gate[1]); // opens the gate: all writers start together
    for (pid_t pid : writers) {
        int status = 0;
        // All writers have ended before the results are read, so the counts below are final.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed, status " << status;
    }

    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Kelm\\Race", key, KEY_READ), ERROR_SUCCESS);
    // Three writers with 150 rounds each must have left 450 values, each with its round number.
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(QueryDword(key, ("p" + std::to_string(w) + "-" + std::to_string(i)).c_str()), DWORD(i));
    DWORD type = 0;
    std::string shared;
    ASSERT_EQ(Query(key, "Shared", type, shared), ERROR_SUCCESS);
    // Which writer came last is open, but each ended with round 149, so "p2-149" and its zero is
    // cut down to "-149" and the zero.
    EXPECT_EQ(shared.substr(shared.find('-')), "-" + std::to_string(kWrites - 1) + '\0'); // a whole last write
    // Each new key was created by exactly one writer; the others opened it.
    DWORD created = 0;
    for (int w = 0; w < kWriters; ++w)
        created += QueryDword(key, ("created-" + std::to_string(w)).c_str());
    // The sum is 150 and not 450, as all writers tried the same 150 names. A higher sum would mean
    // that two writers believed they had made the same key.
    EXPECT_EQ(created, DWORD(kWrites));
    HKEY fresh = nullptr;
    ASSERT_EQ(Open(key, "New", fresh, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(fresh).size(), size_t(kWrites));
    RegCloseKey(fresh);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ABatchIsOneTransactionThatOtherProgramsSeeWhole)
{
    // The key is there before the other program looks, so its first 'N' speaks of the missing
    // value and not of a missing key.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Kelm\\Batch");
    // Another program that answers whether it sees the batch's last value.
    ChildProcess other([](ChildProcess& self) {
        // The child answers one letter for each question and ends when Receive gives 0.
        while (self.Receive() != 0) {
            HKEY k = nullptr;
            DWORD v = 0, size = sizeof v, type = 0;
            const bool found = RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Batch", 0, KEY_READ, &k) ==
                                   ERROR_SUCCESS &&
                               RegQueryValueEx(k, "second", nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size) ==
                                   ERROR_SUCCESS;
            RegCloseKey(k);
            self.Send(found ? 'Y' : 'N');
        }
    });
    // Asked before the batch begins, which also shows that the child is running and answering.
    other.Send('?');
    ASSERT_EQ(other.Receive(), 'N');
    {
        CSettingsStore::Batch batch;
        EXPECT_EQ(SetDword(key, "first", 1), ERROR_SUCCESS);
        {
            // The inner batch joins the outer one: when it ends nothing is published yet, which
            // the 'N' below confirms.
            CSettingsStore::Batch inner;
            EXPECT_EQ(SetDword(key, "second", 2), ERROR_SUCCESS);
        }
        EXPECT_EQ(QueryDword(key, "second"), DWORD(2)) << "the batch's own thread reads what it wrote";
        other.Send('?');
        EXPECT_EQ(other.Receive(), 'N') << "nothing shows before the batch ends";
    }
    // The outer batch ended with its block, and the same question now finds the value.
    other.Send('?');
    EXPECT_EQ(other.Receive(), 'Y');
    RegCloseKey(key);
}
