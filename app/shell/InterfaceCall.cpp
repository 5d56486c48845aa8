#include "shell/InterfaceCall.h"

#include "core/Kernel.h"
#include "ui/MessageLoop.h"
#include "ui/Wnd.h"
#include "ui/WmMacros.h"

#include <atomic>
#include <memory>

namespace {

constexpr UINT WM_INTERFACE_CALL = WM_APP + 0x3A0;

// The hidden window whose procedure runs the calls: a message sent to it from a worker is
// delivered on the interface thread, also while that thread itself waits on kernel objects.
class CInterfaceCallWnd : public CWnd {
protected:
    LRESULT OnCall(WPARAM, LPARAM lParam)
    {
        const auto& call = *reinterpret_cast<const std::function<INT_PTR()>*>(lParam);
        return LRESULT(call());
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInterfaceCallWnd, CWnd)
    ON_MESSAGE(WM_INTERFACE_CALL, OnCall)
END_MESSAGE_MAP()

std::unique_ptr<CInterfaceCallWnd> g_window;
std::atomic<HWND> g_hwnd{nullptr};

} // namespace

namespace InterfaceCall {

void Install()
{
    if (g_window)
        return;
    auto window = std::make_unique<CInterfaceCallWnd>();
    if (!window->CreateEx(0, "VamberInterfaceCall", "", 0, CRect(0, 0, 0, 0), nullptr, 0))
        return;
    g_hwnd = window->GetSafeHwnd();
    g_window = std::move(window);
}

void Uninstall()
{
    g_hwnd = nullptr;
    if (g_window)
        g_window->DestroyWindow();
    g_window.reset();
}

INT_PTR Run(const std::function<INT_PTR()>& call, INT_PTR refused)
{
    if (!CMessageLoop::Exists() || CMessageLoop::IsInterfaceThread())
        return call();
    HWND hwnd = g_hwnd;
    if (!hwnd)
        return refused;
    // No bound of our own: the call waits for the user (a question, a timed dialog). The
    // interface thread keeps dispatching sent messages even while it waits for this worker.
    DWORD_PTR result = 0;
    if (!SendMessageTimeout(hwnd, WM_INTERFACE_CALL, 0, reinterpret_cast<LPARAM>(&call), SMTO_NORMAL, INFINITE,
                            &result))
        return refused;
    return INT_PTR(result);
}

} // namespace InterfaceCall
