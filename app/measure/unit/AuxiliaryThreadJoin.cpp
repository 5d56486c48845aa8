#include "measure/unit/AuxiliaryThreadJoin.h"

#include "../../../resources/Vamber/resource.h"

#include "core/Handle.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"
#include "utilities/Interface.h"

namespace {

constexpr DWORD kWaitMs = 5000;
constexpr int kWaits = 3;

} // namespace

BOOL JoinAuxiliaryThread(HANDLE thread)
{
    CWaitCursor wait;
    bool ended = false;
    for (int i = 0; i < kWaits && !ended; ++i) {
        ended = WaitForSingleObject(thread, kWaitMs) == WAIT_OBJECT_0;
        if (!ended) {
            MsgBox(IDS_THREAD_FINISH_FAILED, MB_OK | MB_ICONEXCLAMATION);
            wait.Restore();
        }
    }
    // The thread waits only on bounded device calls and never on this thread, so it ends.
    if (!ended)
        WaitForSingleObject(thread, INFINITE);
    return ended;
}
