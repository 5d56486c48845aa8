// The simulators that can be started by name (the runner's, and tests that start them the same way).
#pragma once

#include "SimDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SimOptions {
    std::string script;  // text of the script for "scripted"
    int periodMs = 100;  // frame period for "stream"
    size_t frameLength = 14; // reply length of "echo-checksum"
    // Breaths of "measuring-unit": recorded frames (the text of a frame list; empty: a sample), or
    // a generated exercise test whose breath-to-breath noise is drawn from the seed.
    enum class Breaths { Recorded, Generated } breaths = Breaths::Recorded;
    std::string frames;
    std::uint32_t seed = 1;
    // "measuring-unit": breaths come this many times faster than they were breathed (their stamps
    // stay those of the breathing).
    int speed = 1;
    // "measuring-unit": the memory holds generated field tests (FieldTestRecords).
    bool fieldTests = false;
    // "measuring-unit": breathes only once a zero-point check has run since a start, as the
    // program's start of a test expects (it starts the unit once before zeroing it).
    bool breathingAfterZeroing = false;
};

namespace SimCatalog {

// Names with a line of description each.
std::vector<std::pair<std::string, std::string>> Names();

// The simulator 'name' set up with 'options', or nullptr with 'error' set.
std::unique_ptr<ISimDevice> Make(const std::string& name, const SimOptions& options, std::string& error);

// Sets the breaths of 'options' from "recorded", "generated" or "generated:SEED" (SEED 0..2^32-1);
// false for anything else.
bool ParseBreaths(const std::string& text, SimOptions& options);

} // namespace SimCatalog
