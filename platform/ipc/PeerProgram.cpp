/*
 * Identifies a peer by its process id together with the executable that its /proc entry links to.
 * FindWindowOf picks a window by class and executable and records its process in a CKnownPeer;
 * IsSender reads the link again at each check, so both the id and the program must still match.
 */
#include "ipc/PeerProgram.h"

#include "core/Paths.h"
#include "ipc/Bus.h"

#include <filesystem>
#include <system_error>

namespace PeerProgram {

std::string ImageOf(pid_t pid)
{
    if (pid <= 0)
        return {};
    std::error_code error;
    const auto image = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : image.string();
}

std::string Canonical(const CString& program)
{
    if (!Paths::IsAbsolute(program))
        return {};
    std::error_code error;
    const auto canonical = std::filesystem::canonical(Paths::ToHost(program), error);
    return error ? std::string() : canonical.string();
}

HWND FindWindowOf(const char* className, const std::string& image, CKnownPeer& peer)
{
    // Cleared first, so that a failed search does not leave an earlier peer in place.
    peer = CKnownPeer();
    if (image.empty())
        return nullptr;
    for (const WindowEntry& e : TopLevelWindows())
        if (e.className.CompareNoCase(className) == 0 && ImageOf(e.pid) == image) {
            peer = CKnownPeer(e.pid, image);
            return e.hwnd;
        }
    return nullptr;
}

} // namespace PeerProgram

CKnownPeer CKnownPeer::Of(pid_t pid)
{
    std::string image = PeerProgram::ImageOf(pid);
    return image.empty() ? CKnownPeer() : CKnownPeer(pid, std::move(image));
}

bool CKnownPeer::IsSender(pid_t sender) const
{
    // An empty peer matches no sender, not even one whose link cannot be read.
    return IsKnown() && sender == m_pid && PeerProgram::ImageOf(sender) == m_image;
}
