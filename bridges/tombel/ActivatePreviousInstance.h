// One Tombel per session: a second start brings the running one forward and ends.
#pragma once

#include "core/Types.h"

// 1 when no window of 'windowClass' exists; otherwise the existing one is restored and brought
// forward, and 0 is returned.
int ActivatePreviousInstance(LPCTSTR windowClass);
