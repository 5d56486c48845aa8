#include "framework/ProcessCheck.h"

#include <filesystem>
#include <system_error>

BOOL IsProcessOfProgram(DWORD pid, const std::string& hostPath)
{
    if (pid == 0 || hostPath.empty())
        return FALSE;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec)
        return FALSE;
    auto program = std::filesystem::canonical(hostPath, ec);
    // A program named "X.exe" in the settings may exist on the host as "X" (as it is started).
    if (ec && hostPath.size() > 4 && hostPath.compare(hostPath.size() - 4, 4, ".exe") == 0)
        program = std::filesystem::canonical(hostPath.substr(0, hostPath.size() - 4), ec);
    if (ec)
        return FALSE;
    return exe == program;
}
