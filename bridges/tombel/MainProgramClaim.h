// CMainProgramClaim: the process Tombel reports to. Vamber names its frame with code 1, and so can
// any program of the user; of the processes that do, Tombel takes the program that started it, or
// else the first that claimed it. A later claim of another process is refused while the holder
// runs, so that no program can divert the ECG values by claiming to be the main program. Once the
// holder has ended, the same program started again may claim (Vamber restarted while Tombel ran on).
#pragma once

#include "ipc/PeerProgram.h"

class CMainProgramClaim {
public:
    // 'starter': the process that started Tombel.
    explicit CMainProgramClaim(pid_t starter) : m_starter(CKnownPeer::Of(starter)) {}

    // Code 1 from 'sender': true when the sender holds the claim now.
    bool Claim(pid_t sender);
    bool Holds(pid_t sender) const { return m_holder.IsSender(sender); }

private:
    CKnownPeer m_starter;
    CKnownPeer m_holder;
};
