// The font faces installed on this machine.
#pragma once

#include "core/Types.h"

// The face (or the host face that stands for it, see HostFontFamily) is installed.
BOOL IsFontFaceInstalled(const char* faceName);
