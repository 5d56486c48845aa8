// The session bus: window messages between the programs of the system (and within one program)
// over Unix-domain sockets in the user's runtime folder. Each program has one endpoint; every
// connection's peer must run as the same user. Handles come from the shared window table, so a
// message reaches a window of any program by its handle, or by the handle's low 16 bits.
//
// From another program a window takes only messages of values (WM_COPYDATA's data is copied; a
// system message that would carry a pointer, or tell the end of the session, is dropped), and only
// a top-level window takes them. A program may narrow who gives its windows commands
// (SetCommandSenders).
//
// Received messages queue up until the program's interface thread calls DispatchPending, which
// hands them to the message sink (see MessageSink.h). A SendMessage that waits on the interface
// thread keeps delivering messages sent to it meanwhile, so two programs that send to each other
// do not deadlock; and every wait is bounded, so a hung or dead peer never hangs the sender.
#pragma once

#include "ipc/MessageSink.h"
#include "ipc/WindowTable.h"

#include <functional>
#include <sys/types.h>
#include <vector>

class CBus {
public:
    // The program's bus; it starts on first use. When the runtime folder is refused, the bus
    // stays closed and every operation fails.
    static CBus& Instance();

    bool IsOpen() const;

    // The sink of this program's windows. The calling thread becomes the interface thread (the
    // one that dispatches). Pass null to detach (received messages then wait in the queue).
    // Every message queued for it also alerts that thread (Kernel::AlertThread), so that a wait of
    // it on kernel objects runs the dispatcher it installed (Kernel::SetDispatcher).
    void SetMessageSink(IMessageSink* sink);
    // Interface thread: hands every waiting message to the sink; returns how many. With 'sentOnly'
    // only the sent messages (whose senders wait), as a thread that waits on an object delivers
    // them; posted messages then wait for the loop.
    int DispatchPending(bool sentOnly = false);

    // Window handles for this program's windows, top-level (WindowEntry::TopLevel) or child.
    HWND CreateWindowHandle(const CString& className, const CString& title, DWORD flags);
    bool SetWindowInfo(HWND hwnd, const CString& className, const CString& title, DWORD flags);
    void DestroyWindowHandle(HWND hwnd);

    // PostMessage: queues the message for the window (every top-level window for HWND_BROADCAST).
    BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // SendMessageTimeout: waits at most 'timeoutMs' for the handler's result. WM_COPYDATA's
    // COPYDATASTRUCT (lParam) is copied to the receiver. SMTO_BLOCK stops the waiting interface
    // thread from delivering messages sent to it meanwhile. False when the window does not
    // exist, its program ended, or the time ran out.
    bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT* result);

    // Which other programs may give this program's windows commands (WM_COMMAND, WM_SYSCOMMAND):
    // every program of the user until the program names them here. A refused command is not
    // delivered, and its sender learns so. Null gives every program back.
    void SetCommandSenders(std::function<bool(pid_t)> allows);

    // Bound of a plain SendMessage to a window of another program (30 s unless changed).
    void SetSendBound(DWORD ms);
    DWORD SendBound() const;

    // Process id of the program that sent the message now being delivered on this thread
    // (0 outside a delivery): lets a handler accept a message only from the peer it expects.
    static pid_t SenderProcess();

private:
    CBus();
    struct State;
    State* m_state;
};

// Window functions of the framework, on the bus.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result);
// The most recently created visible or hidden top-level window whose class and title match
// (either may be null to match any; letter case is ignored).
HWND FindWindow(LPCSTR className, LPCSTR windowName);
// The top-level windows of the session, newest first (the order FindWindow searches).
std::vector<WindowEntry> TopLevelWindows();
BOOL IsWindow(HWND hwnd);
// The thread id of the window's program (its interface thread), and its process id in *processId.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
UINT RegisterWindowMessage(LPCSTR name);
