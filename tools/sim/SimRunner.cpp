#include "SimRunner.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

} // namespace

namespace SimRunner {

bool ReadSmallFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return text.size() <= (1u << 20);
}

void TraceToStderr(CByteLog& log)
{
    log.SetObserver([](const CByteLog::Entry& e) {
        std::fprintf(stderr, "%8lld %s", static_cast<long long>(e.ms), e.fromProgram ? "<-" : "->");
        for (auto b : e.bytes)
            std::fprintf(stderr, " %02X", b);
        std::fputc('\n', stderr);
    });
}

void BlockStopSignals()
{
    // The signals that end a run are taken synchronously (WaitForStopSignal), not by a handler.
    sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForStopSignal()
{
    sigset_t signals = StopSignals();
    int signal = 0;
    sigwait(&signals, &signal);
}

} // namespace SimRunner
