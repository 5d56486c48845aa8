// Programs and folders that the bridges start from or compare with are named from a root: a path
// of the system with its drive ("C:\Kelm") or a host path ("/opt/..."). A relative name would
// depend on the folder the bridge happened to be started in.
#pragma once

#include "core/String.h"

inline bool IsAbsoluteSystemPath(const CString& path)
{
    return (path.GetLength() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (!path.IsEmpty() && path[0] == '/');
}
