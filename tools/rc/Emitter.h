// Writes the C++ source that holds a deliverable's compiled scripts, one Resources::ResourceTable
// per language, and registers them with the resource chain while the binary loads.
#pragma once

#include "Script.h"

#include <ostream>
#include <string>
#include <vector>

void EmitSource(std::ostream& out, const std::string& module, bool program, const std::vector<Script::Script>& scripts);
