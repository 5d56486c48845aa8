// A string resource of the bridge program, in the interface language (empty when missing).
#pragma once

#include "core/String.h"

inline CString ResourceText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
