#include "DemoLab.h"

#include "SettingsKey.h"

#include "core/Paths.h"
#include "devices/CommPortTable.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace DemoLab {
namespace {

constexpr const char* kVamber = "Software\\Kelm\\Vamber\\";
// "LoadSource": the load is in use; no other bit (no phases before or after the test).
constexpr DWORD kLoadInUse = 0x1;

// Today as the store keeps dates: days since 30 December 1899, local time.
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double days = 25569.0 + double(now + local.tm_gmtoff) / 86400.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", days);
    return text;
}

} // namespace

const std::vector<Device>& Devices()
{
    static const std::vector<Device> devices = {{"measuring-unit", 1}, {"monark839", 2}, {"weather-sensor", 3}};
    return devices;
}

SimOptions UnitOptions()
{
    SimOptions options;
    options.breaths = SimOptions::Breaths::Generated;
    options.breathingAfterZeroing = true;
    return options;
}

bool CChangedSettings::SetString(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    CSettingsKey settings(root, key);
    if (!settings.IsOpen())
        return false;
    m_saved.push_back({root, key, name, settings.GetString(name), settings.GetNumber(name)});
    return settings.SetString(name, value);
}

bool CChangedSettings::SetNumber(HKEY root, const std::string& key, const char* name, DWORD value)
{
    CSettingsKey settings(root, key);
    if (!settings.IsOpen())
        return false;
    m_saved.push_back({root, key, name, settings.GetString(name), settings.GetNumber(name)});
    return settings.SetNumber(name, value);
}

void CChangedSettings::Restore()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        CSettingsKey settings(it->root, it->key);
        if (it->text)
            settings.SetString(it->name.c_str(), *it->text);
        else if (it->number)
            settings.SetNumber(it->name.c_str(), *it->number);
        else
            settings.Delete(it->name.c_str());
    }
    m_saved.clear();
}

bool SetUpVamber(CChangedSettings& settings)
{
    const std::string root = kVamber;
    const std::string today = Today();
    const HKEY user = HKEY_CURRENT_USER;
    return settings.SetNumber(user, root + "Connection", "COM", 1) &&
           settings.SetNumber(user, root + "Connection\\ErgometrDev", "COM", 2) &&
           settings.SetNumber(user, root + "Connection\\EffortDev", "ErgometrTypeDriver", 51) &&
           settings.SetNumber(user, root + "Settings", "ErgometrCooperationMode", 2) &&
           settings.SetNumber(user, root + "Settings", "LoadType", 1) &&
           // The load in use, with no phases planned before the test nor entered after it (as the
           // options' ergometer page stores that choice): the Pelvar start's test, whose ergometer
           // the ECG program drives, starts without asking for a programme.
           settings.SetNumber(user, root + "Settings", "LoadSource", kLoadInUse) &&
           // The sensor is read unseen before each test.
           settings.SetNumber(user, root + "Weather conditions", "COM", 3) &&
           settings.SetNumber(user, root + "Weather conditions", "Config", 3) &&
           // Calibrated today: the simulated analyser and flow sensor read true.
           settings.SetString(user, root + "Test options\\Calibration - Spirometr", "Volume Correction Coef Ex", "1") &&
           settings.SetString(user, root + "Test options\\Calibration - Spirometr", "Volume Correction Coef In", "1") &&
           settings.SetString(user, root + "Test options\\Calibration - Spirometr", "Date", today) &&
           settings.SetString(user, root + "Test options\\Calibration - Gas", "Gas O2 Coef", "1") &&
           settings.SetString(user, root + "Test options\\Calibration - Gas", "Gas CO2 Coef", "1") &&
           settings.SetString(user, root + "Test options\\Calibration - Gas", "Date", today) &&
           // The sample patient comes as the Pelvar bridge hands one over.
           settings.SetNumber(user, root + "Settings\\Advanced", "Aplication Type", 8) &&
           settings.SetNumber(user, root + "Settings", "SmartSoftEKG Cooperation", 1);
}

bool MapPort(CChangedSettings& settings, int com, const std::string& path)
{
    const std::string port = "COM" + std::to_string(com);
    return settings.SetString(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, port.c_str(), path);
}

bool WriteSamplePatient()
{
    const std::string folder = Paths::DriveRoot('C') + "/KELM";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder + "/SmartFile.txt", std::ios::binary | std::ios::trunc);
    file << "000DEMO-1\r\n001Nowak\r\n002Anna\r\n0031970-03-04\r\n004F\r\n011170\r\n01270\r\n";
    return bool(file);
}

} // namespace DemoLab
