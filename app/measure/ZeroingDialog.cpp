/*
 * Runs the zeroing wait through an exchangeable runner, which a mutex guards.
 */
#include "measure/ZeroingDialog.h"

#include "shell/VamberApp.h"

#include "core/Clock.h"
#include "core/WinStyles.h"
#include "ui/WaitCursor.h"

#include <mutex>

namespace {

std::mutex g_lock;
ZeroingDialog::Runner g_runner;

} // namespace

namespace ZeroingDialog {

Runner SetRunner(Runner runner)
{
    std::lock_guard lock(g_lock);
    std::swap(g_runner, runner);
    return runner;
}

INT_PTR Run(int durationMs, const CString& text, CWnd* parent)
{
    Runner runner;
    {
        // Only the copy is made under the lock; the runner is called after its release, so a long
        // dialog does not block SetRunner.
        std::lock_guard lock(g_lock);
        runner = g_runner;
    }
    if (durationMs <= 0)
        durationMs = theApp().m_nZeroSpiroTime;
    if (runner)
        return runner(durationMs, text, parent);
    CWaitCursor wait;
    Sleep(DWORD(durationMs));
    return IDOK;
}

} // namespace ZeroingDialog
