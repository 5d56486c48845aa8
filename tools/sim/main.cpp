// vamber-sim: starts a device simulator on a new pseudo-terminal and prints the slave path, so that
// a serial port of the system can be pointed at it. Runs until interrupted.
//
//   vamber-sim NAME [--script FILE] [--frames FILE] [--breaths KIND] [--field-tests] [--period MS] [--length N]
//              [--link PATH] [--trace]
#include "SimCatalog.h"
#include "SimHost.h"
#include "SimRunner.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

// Gives back exit status 2 so that main can end with "return Usage()"; failures other than wrong
// usage, such as an unreadable file, end with 1.
int Usage()
{
    std::cerr << "usage: vamber-sim NAME [--script FILE] [--frames FILE] [--breaths KIND] [--field-tests] [--period MS] "
                 "[--length N] [--link PATH] [--trace]\n"
                 "  --breaths recorded|generated[:SEED]  the measuring unit's breaths: the frames of --frames (or a\n"
                 "                                       sample), or a generated exercise test (default recorded)\n"
                 "  --field-tests                        the measuring unit's memory holds generated field tests\n"
                 "simulators:\n";
    for (const auto& [name, text] : SimCatalog::Names())
        std::cerr << "  " << name << ": " << text << "\n";
    return 2;
}

// Accepts the text only if strtol consumed all of it: "12x" stops at the x and "" leaves end at
// text, so both fail. A number too big for long comes back as LONG_MAX or LONG_MIN, which the
// ranges used here exclude. On failure value may still have been overwritten.
bool ParseInt(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string name = argv[1];
    SimOptions options;
    std::string link;
    bool trace = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // An option lacking its value matches no branch and ends in Usage. The value itself may be
        // any text: "--link --trace" names a link "--trace" and turns no tracing on.
        bool hasValue = i + 1 < argc;
        long n = 0;
        if (arg == "--script" && hasValue) {
            if (!SimRunner::ReadSmallFile(argv[++i], options.script)) {
                std::cerr << "vamber-sim: cannot read script " << argv[i] << " (or larger than 1 MiB)\n";
                return 1;
            }
        } else if (arg == "--frames" && hasValue) {
            if (!SimRunner::ReadSmallFile(argv[++i], options.frames)) {
                std::cerr << "vamber-sim: cannot read frames " << argv[i] << " (or larger than 1 MiB)\n";
                return 1;
            }
        } else if (arg == "--breaths" && hasValue) {
            if (!SimCatalog::ParseBreaths(argv[++i], options))
                return Usage();
        } else if (arg == "--field-tests") {
            options.fieldTests = true;
        } else if (arg == "--period" && hasValue && ParseInt(argv[++i], 1, 60000, n)) {
            // Reached only with n in 1..60000, so the cast loses nothing. For "--period 0" the
            // index has already moved on, but arg is unchanged, so the remaining tests fail and
            // Usage follows.
            options.periodMs = int(n);
        } else if (arg == "--length" && hasValue && ParseInt(argv[++i], 2, 256, n)) {
            options.frameLength = size_t(n);
        } else if (arg == "--link" && hasValue) {
            link = argv[++i];
        } else if (arg == "--trace") {
            trace = true;
        } else {
            return Usage();
        }
    }

    std::string error;
    auto device = SimCatalog::Make(name, options, error);
    if (!device) {
        std::cerr << "vamber-sim: " << error << "\n";
        return 1;
    }

    // Comes before the host is made because a new thread inherits its creator's signal mask.
    SimRunner::BlockStopSignals();

    CSimHost host(std::move(device));
    host.Log().SetLimit(1 << 20);
    if (trace)
        SimRunner::TraceToStderr(host.Log());
    // symlink never replaces an existing path, so a leftover link ends the run here, before the
    // device starts.
    if (!link.empty() && symlink(host.SlavePath().c_str(), link.c_str()) != 0) {
        std::cerr << "vamber-sim: cannot make link " << link << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    host.Start();
    // Printed after the link exists and flushed by endl, so a script reading through a pipe gets
    // the path at once and can use either name.
    std::cout << host.SlavePath() << std::endl;

    SimRunner::WaitForStopSignal();
    host.Stop();
    // Reached only if symlink succeeded, so this removes the link made above.
    if (!link.empty())
        unlink(link.c_str());
    return 0;
}
