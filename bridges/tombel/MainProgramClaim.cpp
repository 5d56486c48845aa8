/*
 * Grants the claim to a sender that qualifies, recording it as the new holder, provided it can be
 * identified.
 */
#include "MainProgramClaim.h"

bool CMainProgramClaim::Claim(pid_t sender)
{
    const bool taken = Holds(sender) || m_starter.IsSender(sender) || !m_holder.IsKnown() ||
                       (!m_holder.IsRunning() && PeerProgram::ImageOf(sender) == m_holder.Image());
    if (taken)
        m_holder = CKnownPeer::Of(sender);
    return taken && m_holder.IsKnown();
}
