// Folders and paths of the system (Windows paths, mapped to the host by the platform layer).
#pragma once

#include "core/String.h"

// Creates every folder along 'path': the text before the first backslash is the starting folder
// (a drive such as "C:"), and each further component that ends in a backslash is created below
// the previous one. A final component without a trailing backslash is not created. 0 as soon as a
// folder cannot be created for a reason other than existing already, else 1 (also for a path
// without any backslash, which creates nothing). 0 for a null path.
int CreateDir(const char* path);
// 1 when the file or folder exists; one trailing backslash is ignored.
int IsPathExist(CString path);
// The folder of the running program's executable as a path of the system, without a trailing
// backslash.
CString APath();
