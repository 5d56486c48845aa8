/*
 * Translates paths both ways between the system's form and the host's. ToHost converts to UTF-8,
 * turns the slashes and, for a path with a drive letter, appends the cleaned and case-matched rest
 * to the drive's folder; FromHost finds the drive again by comparing folder prefixes. Environment
 * variables are read afresh on each call. The only state kept is the set of drive folders already
 * created, guarded by a mutex.
 */
#include "core/Paths.h"

#include "core/CodePage.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Paths {
namespace {

// A variable that is set but empty counts as unset, so callers test for an empty string only.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string DataHome()
{
    std::string d = Env("XDG_DATA_HOME");
    if (!d.empty())
        return d;
    return HomeDir() + "/.local/share";
}

// The name in 'folder' that equals 'name' ignoring case (Windows-1250 letters included), or "".
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::string();
    CString wanted = CString::FromUtf8(name);
    std::string best;
    while (const dirent* e = readdir(dir)) {
        std::string candidate = e->d_name;
        // Several names may differ only in case, and readdir promises no order; taking the
        // smallest in byte order makes the choice repeatable. Of "Kelm" and "KELM" it picks
        // "KELM".
        if (CString::FromUtf8(candidate).CompareNoCase(wanted) == 0 && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(dir);
    return best;
}

// The part of a drive path after "X:", with "." and ".." resolved and separators collapsed. Each
// name is matched ignoring case against what exists below 'root', so that "C:\KELM" and
// "c:\kelm" reach the same folder as on the original file system.
std::string NormalizeDriveRest(const std::string& root, const std::string& rest)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < rest.size()) {
        size_t j = rest.find('/', i);
        if (j == std::string::npos)
            j = rest.size();
        std::string part = rest.substr(i, j - i);
        // A ".." with nothing left to remove is dropped, which keeps the result below the drive's
        // folder: "/a/../../b" becomes "/b".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string out;
    bool exists = true;
    for (const std::string& p : parts) {
        std::string name = p;
        struct stat st {};
        // The exact spelling is tried first, and the folder is scanned only when that fails. With
        // lstat, a link whose target is missing still counts as an existing name.
        if (exists && lstat((root + out + "/" + p).c_str(), &st) != 0) {
            std::string found = FindNoCase(root + (out.empty() ? "/" : out), p);
            if (found.empty())
                exists = false; // nothing further down can exist: no more searching
            else
                name = found;
        }
        out += "/" + name;
    }
    // A rest of "/" alone leaves no names and gives an empty result, so "C:\" maps to the drive's
    // folder without a trailing slash.
    bool trailing = !rest.empty() && rest.back() == '/';
    if (trailing && !out.empty())
        out += '/';
    return out;
}

} // namespace

std::string HomeDir()
{
    std::string h = Env("HOME");
    if (!h.empty())
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string ConfigHome()
{
    std::string c = Env("XDG_CONFIG_HOME");
    return c.empty() ? HomeDir() + "/.config" : c;
}

namespace {

// A drive always exists on the original system, so its stand-in folder is made on first use.
void EnsureDriveRoot(const std::string& root)
{
    static std::mutex lock;
    static std::set<std::string> made;
    // Held while the folder is created, so threads arriving together wait for it to be there. A
    // failure is not remembered, and the next call tries again.
    std::lock_guard<std::mutex> guard(lock);
    if (made.count(root))
        return;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (!error)
        made.insert(root);
}

} // namespace

std::string DriveRoot(char letter)
{
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter == 'C') {
        std::string c = Env("VAMBER_DRIVE_C");
        if (!c.empty())
            return c;
    }
    return DataHome() + "/vamber/drive_" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

std::string ToHost(const CString& path)
{
    std::string p = CodePage::ToUtf8(path.str());
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // The rest need not begin with a separator: "C:kelm" is taken from the drive's root, like
    // "C:\kelm".
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        std::string root = DriveRoot(p[0]);
        EnsureDriveRoot(root);
        return root + NormalizeDriveRest(root, p.substr(2));
    }
    return p;
}

bool IsAbsolute(const CString& path)
{
    // A drive needs its separator too, so neither "C:" nor "C:kelm" is absolute.
    return (path.GetLength() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (!path.IsEmpty() && path[0] == '/');
}

CString FromHost(const std::string& hostPath)
{
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string root = DriveRoot(letter);
        // The prefix must end at a whole folder name, otherwise "drive_c2" would pass for
        // something inside "drive_c".
        if (hostPath.compare(0, root.size(), root) == 0 &&
            (hostPath.size() == root.size() || hostPath[root.size()] == '/')) {
            std::string rest = hostPath.substr(root.size());
            for (char& c : rest)
                if (c == '/')
                    c = '\\';
            // The drive's folder itself has no rest and becomes "C:\", not a bare "C:".
            return CString::FromUtf8(std::string(1, letter) + ":" + (rest.empty() ? "\\" : rest));
        }
    }
    return CString::FromUtf8(hostPath);
}

} // namespace Paths
