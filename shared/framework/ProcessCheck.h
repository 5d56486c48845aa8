// Whether a process runs a given program: the peers the library talks to are trusted by the
// program file they run, not by what their windows say.
#pragma once

#include "core/Types.h"

#include <string>

// TRUE when process 'pid' runs the program file 'hostPath' (compared after resolving links).
BOOL IsProcessOfProgram(DWORD pid, const std::string& hostPath);
