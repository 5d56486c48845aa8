#include "PermittedSender.h"

#include "AbsolutePath.h"

#include "core/Paths.h"

#include <filesystem>
#include <system_error>

namespace {

std::string Canonical(const std::string& path)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? std::string() : canonical.string();
}

} // namespace

CPermittedSender::CPermittedSender(bool restricted, const CString& program) : m_restricted(restricted)
{
    if (m_restricted && IsAbsoluteSystemPath(program))
        m_hostPath = Canonical(Paths::ToHost(program));
}

bool CPermittedSender::Allows(pid_t sender) const
{
    if (!m_restricted)
        return true;
    if (sender <= 0 || m_hostPath.empty())
        return false;
    // The program the sending process runs, as the kernel knows it.
    std::error_code error;
    const auto image = std::filesystem::read_symlink("/proc/" + std::to_string(sender) + "/exe", error);
    return !error && image.string() == m_hostPath;
}
