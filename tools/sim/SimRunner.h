// What the simulator programs share: reading a small input file, tracing the bytes of a line to
// the standard error stream, and waiting for the signal that ends a run.
#pragma once

#include "ByteLog.h"

#include <string>

namespace SimRunner {

// The whole file; false when it cannot be read or is larger than 1 MiB.
bool ReadSmallFile(const std::string& path, std::string& text);
// Every entry of the log as a line "ms <- bytes" (received) or "ms -> bytes" (sent).
void TraceToStderr(CByteLog& log);
// Blocks SIGINT, SIGTERM and SIGHUP for the process (call before starting threads) ...
void BlockStopSignals();
// ... and waits for one of them.
void WaitForStopSignal();

} // namespace SimRunner
