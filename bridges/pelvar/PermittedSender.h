// Which programs may hand data to a window: every program of the user (the session bus already
// refuses other users), or, once a program is named by absolute path, that program alone.
#pragma once

#include "core/String.h"

#include <sys/types.h>

class CPermittedSender {
public:
    // 'restricted' with 'program' empty or not absolute permits nothing.
    CPermittedSender(bool restricted, const CString& program);

    bool Allows(pid_t sender) const;

private:
    bool m_restricted;
    std::string m_hostPath; // canonical; empty when nothing can match
};
