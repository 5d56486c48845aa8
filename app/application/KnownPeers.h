// CKnownPeers: the outside programs that Vamber started or adopted as the far end of a link (the
// heart-rate program Ventra, the Tombel and Quenor bridges), each known by its process and the
// program it runs (CKnownPeer). Besides Vamber itself only they may give Vamber's windows commands:
// the session bus asks Knows for every command that comes from another program, so that no other
// program of the user can start, stop or finish a test.
//
// Threads: the interface thread only; the peers are started or found there and the bus delivers
// there.
#pragma once

#include "ipc/PeerProgram.h"

#include <vector>

class CKnownPeers {
public:
    // A peer started or adopted; peers whose process has ended are forgotten meanwhile.
    void Add(const CKnownPeer& peer);
    // 'sender' is the process of a known peer that still runs its program.
    bool Knows(pid_t sender) const;

private:
    std::vector<CKnownPeer> m_peers;
};
