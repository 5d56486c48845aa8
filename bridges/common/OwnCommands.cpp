/*
 * Makes the bus accept commands only from processes whose program image equals this process's own.
 */
#include "OwnCommands.h"

#include "ipc/Bus.h"
#include "ipc/PeerProgram.h"

#include <unistd.h>

void TakeCommandsFromOwnProgramOnly()
{
    CBus::Instance().SetCommandSenders([own = PeerProgram::ImageOf(getpid())](pid_t sender) {
        // Two unknown images would compare equal, so an empty own image refuses every sender.
        return !own.empty() && PeerProgram::ImageOf(sender) == own;
    });
}
