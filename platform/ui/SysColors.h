// The system's colours for owner-drawn controls. They are the fixed colours of the standard light
// scheme, whatever the host's theme, so that drawn controls look the same on screen, in print and
// in the tests' rendered images.
#pragma once

#include "core/Types.h"

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;

// The colour of 'index' (COLOR_*); black for an index the system does not know.
COLORREF GetSysColor(int index);
