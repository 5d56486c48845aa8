// A bridge window shows the program's icon resource in its caption and task bar entry.
#pragma once

#include "core/Types.h"

class CWnd;

void SetWindowIconResource(CWnd& wnd, UINT iconId);
