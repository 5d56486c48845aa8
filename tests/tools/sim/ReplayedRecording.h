// The measuring unit replaying the recorded frames of tests/fixtures/unit-recording.txt, set up as
// vamber-unit-sim sets it up for "--frames FILE --speed N".
#pragma once

#include "SimCatalog.h"
#include "SimRunner.h"

#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<ISimDevice> ReplayedRecording(int speed)
{
    SimOptions options;
    EXPECT_TRUE(SimRunner::ReadSmallFile(VAMBER_FIXTURES_DIR "/unit-recording.txt", options.frames));
    options.speed = speed;
    std::string error;
    std::unique_ptr<ISimDevice> unit = SimCatalog::Make("measuring-unit", options, error);
    EXPECT_TRUE(unit) << error;
    return unit;
}
