#include "core/Paths.h"

#include "core/CodePage.h"

#include <cctype>
#include <cstdlib>

namespace Paths {
namespace {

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
    return Env("HOME") + "/.local/share";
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
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        std::string rest = p.substr(2);
        if (!rest.empty() && rest[0] != '/')
            rest = "/" + rest;
        return DriveRoot(p[0]) + rest;
    }
    return p;
}

CString FromHost(const std::string& hostPath)
{
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string root = DriveRoot(letter);
        if (hostPath.compare(0, root.size(), root) == 0 &&
            (hostPath.size() == root.size() || hostPath[root.size()] == '/')) {
            std::string rest = hostPath.substr(root.size());
            for (char& c : rest)
                if (c == '/')
                    c = '\\';
            return CString::FromUtf8(std::string(1, letter) + ":" + (rest.empty() ? "\\" : rest));
        }
    }
    return CString::FromUtf8(hostPath);
}

} // namespace Paths
