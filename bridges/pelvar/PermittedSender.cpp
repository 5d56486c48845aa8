#include "PermittedSender.h"

#include "ipc/PeerProgram.h"

CPermittedSender::CPermittedSender(bool restricted, const CString& program) : m_restricted(restricted)
{
    if (m_restricted)
        m_hostPath = PeerProgram::Canonical(program);
}

bool CPermittedSender::Allows(pid_t sender) const
{
    if (!m_restricted)
        return true;
    // The program the sending process runs, as the kernel knows it.
    return !m_hostPath.empty() && PeerProgram::ImageOf(sender) == m_hostPath;
}
