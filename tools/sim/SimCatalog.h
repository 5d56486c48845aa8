// The simulators that can be started by name (the runner's, and tests that start them the same way).
#pragma once

#include "SimDevice.h"

#include <memory>
#include <string>
#include <vector>

struct SimOptions {
    std::string script;  // text of the script for "scripted"
    int periodMs = 100;  // frame period for "stream"
    size_t frameLength = 14; // reply length of "echo-checksum"
    std::string frames;  // text of a recorded frame list for "measuring-unit" (empty: a sample)
};

namespace SimCatalog {

// Names with a line of description each.
std::vector<std::pair<std::string, std::string>> Names();

// The simulator 'name' set up with 'options', or nullptr with 'error' set.
std::unique_ptr<ISimDevice> Make(const std::string& name, const SimOptions& options, std::string& error);

} // namespace SimCatalog
