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
#include "DemoLab.h"
#include "SimCatalog.h"
#include "SimHost.h"
#include "SimRunner.h"

#include "core/Paths.h"
#include "core/Registry.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

int Usage()
{
    std::cerr << "usage: vamber-lab-sim [--program PATH] [--breaths generated[:SEED]]\n"
                 "  --program PATH  Vamber, started with the sample patient; its end ends the laboratory\n"
                 "  --breaths       the seed of the generated test's breath-to-breath noise\n";
    return 2;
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
    SimOptions unitOptions = DemoLab::UnitOptions();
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
    for (const auto& [name, com] : DemoLab::Devices()) {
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
        DemoLab::CChangedSettings settings;
        bool ready = DemoLab::SetUpVamber(settings);
        for (Device& device : devices) {
            device.host->Start();
            const std::string port = "COM" + std::to_string(device.com);
            ready = ready && DemoLab::MapPort(settings, device.com, device.host->SlavePath());
            std::cout << device.name << " on " << port << " (" << device.host->SlavePath() << ")\n";
        }
        if (!ready || !DemoLab::WriteSamplePatient()) {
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
