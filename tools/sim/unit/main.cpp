// vamber-unit-sim: a simulated measuring unit for trying the system without hardware. It starts
// the unit's simulator on a new pseudo-terminal, maps the port "COMn" to it in the settings store
// (HKEY_LOCAL_MACHINE\Hardware\SerialPorts) and sets Vamber's "Connection" "COM" to n, so that
// Vamber started afterwards talks to the simulator. Unless told otherwise the unit breathes like a
// patient in an incremental exercise test (rest, warm-up, ramp, recovery, over again). Runs until
// interrupted; then the port's mapping is put back as it was. With --speed N the breaths come N
// times faster than they were breathed, stamped as they were breathed, so that a recorded hour
// replays in minutes.
//
//   vamber-unit-sim [--com N] [--breaths recorded|generated[:SEED]] [--frames FILE] [--speed N] [--field-tests]
//                   [--trace]
#include "SimCatalog.h"
#include "SimHost.h"
#include "SimRunner.h"
#include "SettingsKey.h"

#include "core/Registry.h"
#include "devices/CommPortTable.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kVamberConnection = "Software\\Kelm\\Vamber\\Connection";
constexpr long kMaxCom = 100; // the range of Vamber's "COM" setting
constexpr long kMaxSpeed = 1000;

int Usage()
{
    std::cerr << "usage: vamber-unit-sim [--com N] [--breaths recorded|generated[:SEED]] [--frames FILE] [--speed N] "
                 "[--field-tests] [--trace]\n"
                 "  --com N        the port Vamber is to use for the unit (1.." << kMaxCom << ", default 1)\n"
                 "  --breaths      a generated exercise test (the default; SEED varies its noise) or the\n"
                 "                 recorded frames\n"
                 "  --frames FILE  recorded breath frames, one frame of 14 or 16 hexadecimal bytes a line\n"
                 "                 (implies --breaths recorded)\n"
                 "  --speed N      breaths come N times faster than breathed, their time stamps as breathed\n"
                 "                 (1.." << kMaxSpeed << ", default 1)\n"
                 "  --field-tests  the unit's memory holds nine generated field tests (records 0..8, record 6\n"
                 "                 garbled), record 9 free\n";
    return 2;
}

// 'text' as a whole number from 'low' to 'high'.
bool WholeNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv)
{
    long com = 1;
    SimOptions options;
    options.breaths = SimOptions::Breaths::Generated;
    bool breathsGiven = false;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--com" && hasValue) {
            if (!WholeNumber(argv[++i], 1, kMaxCom, com))
                return Usage();
        } else if (arg == "--speed" && hasValue) {
            long speed = 1;
            if (!WholeNumber(argv[++i], 1, kMaxSpeed, speed))
                return Usage();
            options.speed = int(speed);
        } else if (arg == "--frames" && hasValue) {
            if (!SimRunner::ReadSmallFile(argv[++i], options.frames)) {
                std::cerr << "vamber-unit-sim: cannot read " << argv[i] << " (or larger than 1 MiB)\n";
                return 1;
            }
        } else if (arg == "--breaths" && hasValue) {
            if (!SimCatalog::ParseBreaths(argv[++i], options))
                return Usage();
            breathsGiven = true;
        } else if (arg == "--field-tests") {
            options.fieldTests = true;
        } else if (arg == "--trace") {
            trace = true;
        } else {
            return Usage();
        }
    }
    if (!options.frames.empty() && !breathsGiven)
        options.breaths = SimOptions::Breaths::Recorded;
    std::string error;
    auto device = SimCatalog::Make("measuring-unit", options, error);
    if (!device) {
        std::cerr << "vamber-unit-sim: " << error << "\n";
        return 1;
    }

    SimRunner::BlockStopSignals();

    CSimHost host(std::move(device));
    host.Log().SetLimit(1 << 20);
    if (trace)
        SimRunner::TraceToStderr(host.Log());

    const std::string portName = "COM" + std::to_string(com);
    std::optional<std::string> previous;
    {
        CSettingsKey ports(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey);
        CSettingsKey connection(HKEY_CURRENT_USER, kVamberConnection);
        if (!ports.IsOpen() || !connection.IsOpen()) {
            std::cerr << "vamber-unit-sim: cannot open the settings store " << Registry::DatabasePath() << "\n";
            return 1;
        }
        previous = ports.GetString(portName.c_str());
        if (!ports.SetString(portName.c_str(), host.SlavePath()) || !connection.SetNumber("COM", DWORD(com))) {
            std::cerr << "vamber-unit-sim: cannot write the settings store\n";
            return 1;
        }
    }
    host.Start();
    std::cout << "measuring unit on " << portName << " (" << host.SlavePath() << "); settings in "
              << Registry::DatabasePath() << std::endl;

    SimRunner::WaitForStopSignal();
    host.Stop();
    CSettingsKey ports(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey);
    if (previous)
        ports.SetString(portName.c_str(), *previous);
    else
        ports.Delete(portName.c_str());
    Registry::Close();
    return 0;
}
