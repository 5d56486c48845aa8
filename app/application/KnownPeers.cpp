/*
 * Keeps a list of peers, pruned only when Add is called.
 */
#include "application/KnownPeers.h"

#include <algorithm>

void CKnownPeers::Add(const CKnownPeer& peer)
{
    std::erase_if(m_peers, [](const CKnownPeer& known) { return !known.IsRunning(); });
    // An unknown peer or an already matched process adds nothing.
    if (peer.IsKnown() && !Knows(peer.Process()))
        m_peers.push_back(peer);
}

bool CKnownPeers::Knows(pid_t sender) const
{
    return std::any_of(m_peers.begin(), m_peers.end(), [sender](const CKnownPeer& peer) { return peer.IsSender(sender); });
}
