// Windows paths of the system mapped to host paths: drive letters to host folders, backslashes to
// slashes, Windows-1250 names to UTF-8. Host absolute paths pass through.
#pragma once

#include "core/String.h"

#include <string>

namespace Paths {

// Host folder that stands for drive 'letter' (C: is the per-user data folder of the system,
// $VAMBER_DRIVE_C when set, else $XDG_DATA_HOME/vamber/drive_c, else ~/.local/share/vamber/drive_c;
// the other letters lie beside it as drive_d, drive_e, ...).
std::string DriveRoot(char letter);

// Host path (UTF-8) of a path of the system. On a drive path "." and ".." are resolved by name and
// never climb above the drive's folder, and repeated separators collapse, as the system's own path
// parsing does; a trailing separator is kept. Names on a drive are matched ignoring case against
// the files that exist (an exact match first), as on the original file system.
std::string ToHost(const CString& path);
// 'path' is named from a root: a path of the system with its drive ("C:\Kelm") or a host path
// ("/opt/..."), never relative to whatever folder a program happens to run in.
bool IsAbsolute(const CString& path);
// Path of the system (Windows-1250) of a host path; inside a drive's folder it gets the drive letter back.
CString FromHost(const std::string& hostPath);

// The home folder: $HOME, else the account's home from the user database.
std::string HomeDir();
// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigHome();

} // namespace Paths
