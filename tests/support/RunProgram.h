// Runs a program found on PATH with the test's environment and waits for it.
#pragma once

#include <string>
#include <vector>

// True when the program ran and exited with status 0.
bool RunProgram(std::vector<std::string> args);
