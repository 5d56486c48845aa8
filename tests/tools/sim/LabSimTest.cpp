// vamber-lab-sim, the laboratory behind scripts/demo: while it runs the settings store maps COM1..COM3
// to its simulators and holds Vamber's set-up for them, drive C: holds the sample patient; at its end
// every changed setting is as it was before.
#include "SimClient.h"
#include "support/TempDir.h"

#include "core/Paths.h"
#include "core/Registry.h"
#include "devices/CommPortTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

std::optional<DWORD> StoredNumber(const std::string& key, const char* name)
{
    Registry::Close();
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0, size = sizeof value, type = 0;
    const LONG result = RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_DWORD ? std::optional<DWORD>(value) : std::nullopt;
}

void StoreNumber(const std::string& key, const char* name, DWORD value)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(handle);
    Registry::Close();
}

const std::string kConnection = "Software\\Kelm\\Vamber\\Connection";
const std::string kWeather = "Software\\Kelm\\Vamber\\Weather conditions";
const std::string kSettings = "Software\\Kelm\\Vamber\\Settings";

TEST(LabSimProgram, SetsUpTheLaboratoryWhileItRunsAndPutsEverySettingBack)
{
    // The user's own set-up: the unit on COM4; no sensor port stored yet.
    StoreNumber(kConnection, "COM", 4);

    RunnerProcess lab({VAMBER_LAB_SIM});
    ASSERT_TRUE(lab.IsRunning());
    std::string lines[4];
    for (std::string& line : lines)
        line = lab.ReadLine();
    ASSERT_EQ(lines[0].rfind("measuring-unit on COM1 (/dev/pts/", 0), 0u) << lines[0];
    ASSERT_EQ(lines[1].rfind("monark839 on COM2 (/dev/pts/", 0), 0u) << lines[1];
    ASSERT_EQ(lines[2].rfind("weather-sensor on COM3 (/dev/pts/", 0), 0u) << lines[2];
    ASSERT_EQ(lines[3].rfind("settings in ", 0), 0u) << lines[3];

    EXPECT_EQ(StoredNumber(kConnection, "COM"), std::optional<DWORD>(1));
    EXPECT_EQ(StoredNumber(kConnection + "\\EffortDev", "ErgometrTypeDriver"), std::optional<DWORD>(51));
    EXPECT_EQ(StoredNumber(kWeather, "COM"), std::optional<DWORD>(3));
    // The load in use without a programme planned before the test: the Pelvar start's test starts.
    EXPECT_EQ(StoredNumber(kSettings, "LoadSource"), std::optional<DWORD>(1));
    EXPECT_EQ(StoredString(HKEY_CURRENT_USER, "Software\\Kelm\\Vamber\\Test options\\Calibration - Gas", "Gas O2 Coef"),
              std::optional<std::string>("1"));
    // The sensor answers where COM3 points.
    const std::optional<std::string> sensor = StoredString(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, "COM3");
    ASSERT_TRUE(sensor);
    EXPECT_NE(lines[2].find(*sensor), std::string::npos);
    {
        Client port(*sensor);
        ASSERT_TRUE(port.IsOpen());
        port.Send({'1'});
        const Bytes reply = port.Receive(11);
        ASSERT_EQ(reply.size(), 11u);
        EXPECT_EQ(reply[9], '\r');
        EXPECT_EQ(reply[10], '\n');
    }
    // The sample patient, as the Pelvar bridge writes one.
    std::ifstream patient(Paths::DriveRoot('C') + "/KELM/SmartFile.txt", std::ios::binary);
    std::stringstream text;
    text << patient.rdbuf();
    EXPECT_NE(text.str().find("001Nowak\r\n"), std::string::npos) << text.str();

    EXPECT_EQ(lab.Terminate(), 0);
    EXPECT_EQ(StoredNumber(kConnection, "COM"), std::optional<DWORD>(4));
    EXPECT_EQ(StoredNumber(kWeather, "COM"), std::nullopt);
    EXPECT_EQ(StoredNumber(kSettings, "LoadSource"), std::nullopt);
    EXPECT_EQ(StoredString(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, "COM3"), std::nullopt);
}

TEST(LabSimProgram, EndsWithTheProgramItStartedAndItsStatus)
{
    const std::optional<DWORD> before = StoredNumber(kConnection, "COM");
    RunnerProcess lab({VAMBER_LAB_SIM, "--program", "/bin/false"});
    ASSERT_TRUE(lab.IsRunning());
    EXPECT_EQ(lab.Wait(), 1);
    EXPECT_EQ(StoredNumber(kConnection, "COM"), before) << "nothing of the laboratory is left";
    EXPECT_EQ(StoredString(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, "COM1"), std::nullopt);
}

TEST(LabSimProgram, SaysThatASignalEndedTheProgramAndStillPutsEverySettingBack)
{
    // A program that a closed session or a kill ends, as it ends Vamber.
    TempDir dir;
    const std::string program = dir.file("killed");
    std::ofstream(program) << "#!/bin/sh\nkill -TERM $$\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::optional<DWORD> before = StoredNumber(kConnection, "COM");
    RunnerProcess lab({VAMBER_LAB_SIM, "--program", program.c_str()});
    ASSERT_TRUE(lab.IsRunning());
    EXPECT_EQ(lab.Wait(), 128 + SIGTERM);
    EXPECT_EQ(StoredNumber(kConnection, "COM"), before);
    EXPECT_EQ(StoredString(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, "COM1"), std::nullopt);
}

} // namespace
