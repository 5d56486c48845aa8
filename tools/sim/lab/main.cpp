// vamber-lab-sim: a simulated laboratory for trying Vamber without hardware. It starts the measuring
// unit (breathing a generated exercise test), a Monark 839 bicycle and the ambient sensor on new
// pseudo-terminals, maps COM1..COM3 to them in the settings store, sets Vamber up to use them
// (calibrated today, the bicycle driven by the phase programme, the sensor read before a test, the
// load taken without a programme planned before the test), puts a sample patient where the Pelvar
// bridge leaves one, and runs PROGRAM (Vamber) with "-SmartSoft", which takes that patient and
// starts a laboratory test. When the program ends (or on Ctrl-C without a program)
// the simulators stop and every setting it changed is put back as it was.
//
//   vamber-lab-sim [--program PATH] [--breaths generated[:SEED]]
#include "SettingsKey.h"
#include "SimCatalog.h"
#include "SimHost.h"
#include "SimRunner.h"

#include "core/Paths.h"
#include "core/Registry.h"
#include "devices/CommPortTable.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kVamber = "Software\\Kelm\\Vamber\\";
// "LoadSource": the load is in use; no other bit (no phases before or after the test).
constexpr DWORD kLoadInUse = 0x1;

int Usage()
{
    std::cerr << "usage: vamber-lab-sim [--program PATH] [--breaths generated[:SEED]]\n"
                 "  --program PATH  Vamber, started with the sample patient; its end ends the laboratory\n"
                 "  --breaths       the seed of the generated test's breath-to-breath noise\n";
    return 2;
}

// The settings the laboratory changes, with what they were, to be put back at the end.
class CChangedSettings {
public:
    ~CChangedSettings() { Restore(); }

    bool SetString(HKEY root, const std::string& key, const char* name, const std::string& value)
    {
        CSettingsKey settings(root, key);
        if (!settings.IsOpen())
            return false;
        Remember(root, key, name, settings);
        return settings.SetString(name, value);
    }
    bool SetNumber(HKEY root, const std::string& key, const char* name, DWORD value)
    {
        CSettingsKey settings(root, key);
        if (!settings.IsOpen())
            return false;
        Remember(root, key, name, settings);
        return settings.SetNumber(name, value);
    }
    // Every value back as it was, in the reverse order; a value that was not there is deleted.
    void Restore()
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

private:
    struct Saved {
        HKEY root;
        std::string key, name;
        std::optional<std::string> text;
        std::optional<DWORD> number;
    };
    void Remember(HKEY root, const std::string& key, const char* name, const CSettingsKey& settings)
    {
        m_saved.push_back({root, key, name, settings.GetString(name), settings.GetNumber(name)});
    }

    std::vector<Saved> m_saved;
};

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

// Vamber set up for the laboratory's devices.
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

// The sample patient in the bridge's patient file on the program's drive C:.
bool WriteSamplePatient()
{
    const std::string folder = Paths::DriveRoot('C') + "/KELM";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder + "/SmartFile.txt", std::ios::binary | std::ios::trunc);
    file << "000DEMO-1\r\n001Nowak\r\n002Anna\r\n0031970-03-04\r\n004F\r\n011170\r\n01270\r\n";
    return bool(file);
}

// Runs the program with the bridge's switch and waits for its end; its exit status, 128 + the
// signal's number when a signal killed it (SIGKILL, a crash), -1 when it could not start.
int RunProgram(const std::string& program)
{
    std::string path = program;
    std::string smartSoft = "-SmartSoft";
    char* argv[] = {path.data(), smartSoft.data(), nullptr};
    // The program gets the signals back that the laboratory blocked for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int started = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        std::cerr << "vamber-lab-sim: " << program << " was ended by signal " << WTERMSIG(status) << " ("
                  << strsignal(WTERMSIG(status)) << ")\n";
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string program;
    SimOptions unitOptions;
    unitOptions.breaths = SimOptions::Breaths::Generated;
    // The program's start of a test zeroes the unit between two starts: breaths streaming into the
    // zeroing would stand between its commands and their answers.
    unitOptions.breathingAfterZeroing = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--program" && hasValue) {
            program = argv[++i];
        } else if (arg == "--breaths" && hasValue) {
            if (!SimCatalog::ParseBreaths(argv[++i], unitOptions) ||
                unitOptions.breaths != SimOptions::Breaths::Generated)
                return Usage();
        } else {
            return Usage();
        }
    }

    SimRunner::BlockStopSignals();

    struct Device {
        const char* name;
        int com;
        std::unique_ptr<CSimHost> host;
    };
    std::vector<Device> devices;
    for (const auto& [name, com] : {std::pair{"measuring-unit", 1}, {"monark839", 2}, {"weather-sensor", 3}}) {
        std::string error;
        auto device = SimCatalog::Make(name, unitOptions, error);
        if (!device) {
            std::cerr << "vamber-lab-sim: " << error << "\n";
            return 1;
        }
        devices.push_back({name, com, std::make_unique<CSimHost>(std::move(device))});
    }

    int status = 0;
    {
        CChangedSettings settings;
        bool ready = SetUpVamber(settings);
        for (Device& device : devices) {
            device.host->Start();
            const std::string port = "COM" + std::to_string(device.com);
            ready = ready && settings.SetString(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, port.c_str(),
                                                device.host->SlavePath());
            std::cout << device.name << " on " << port << " (" << device.host->SlavePath() << ")\n";
        }
        if (!ready || !WriteSamplePatient()) {
            std::cerr << "vamber-lab-sim: cannot set up the settings store " << Registry::DatabasePath()
                      << " or drive C: " << Paths::DriveRoot('C') << "\n";
            status = 1;
        } else if (program.empty()) {
            std::cout << "settings in " << Registry::DatabasePath() << "; Ctrl-C ends the laboratory" << std::endl;
            SimRunner::WaitForStopSignal();
        } else {
            std::cout << "starting " << program << std::endl;
            status = RunProgram(program);
            if (status < 0)
                std::cerr << "vamber-lab-sim: " << program << " did not start\n";
        }
        for (Device& device : devices)
            device.host->Stop();
        // The settings go back after the program stored its own at its end.
    }
    Registry::Close();
    return status < 0 ? 1 : status;
}
