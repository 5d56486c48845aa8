#include "ui/SessionEnd.h"

#include "core/Registry.h"
#include "core/WinApp.h"
#include "ipc/Messages.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"
#include "ui/Wnd.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_ending{false};

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up: a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

void DrainPipe()
{
    char bytes[64];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Every question from here on is answered as if its window were closed without a choice; the
// text of a box still goes to the error output, where a log keeps it.
void AnswerWithoutUser()
{
    UiHooks::SetMessageBoxHandler([](const CString& text, const CString& caption, UINT type) {
        std::fprintf(stderr, "%s: %s\n", caption.ToUtf8().c_str(), text.ToUtf8().c_str());
        return MessageBoxClosedAnswer(type);
    });
    UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDCANCEL; });
    UiHooks::SetFileDialogHandler([](const CFileDialog&, CString&) { return FALSE; });
    UiHooks::SetFolderDialogHandler([](const CString&, CString&) { return FALSE; });
    UiHooks::SetPrintDialogHandler([](CPrintDialog&) { return FALSE; });
}

void EndSession()
{
    DrainPipe();
    if (g_ending.exchange(true))
        return;
    AnswerWithoutUser();
    int code = 0;
    if (CWinApp* app = AfxGetApp()) {
        if (CWnd* main = app->m_pMainWnd; main && main->GetSafeHwnd())
            main->SendMessage(WM_ENDSESSION, TRUE, 0);
        code = app->ExitInstance();
    }
    Registry::Close();
    std::fflush(nullptr);
    _exit(code);
}

} // namespace

namespace SessionEnd {

void Install()
{
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Lives as long as the program.
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { EndSession(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) != 0)
            continue;
        if (number != SIGTERM && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

bool IsEnding() { return g_ending; }

} // namespace SessionEnd
