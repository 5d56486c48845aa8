/*
 * Collects the parameters of one registered message in a window that the constructor makes.
 * WindowProc appends each match to m_messages, and the two waits pump the loop until that list
 * satisfies them or the bound passes. Messages recorded before a wait count too, so a test that
 * wants new ones calls Clear first.
 */
#include "MessageRecorder.h"

#include "support/QtApp.h"
#include "support/UiPump.h"

#include <algorithm>
#include <iomanip>

std::ostream& operator<<(std::ostream& out, const Posted& p)
{
    return out << "(" << p.code << ", 0x" << std::hex << std::setw(8) << std::setfill('0') << DWORD(p.value)
               << std::dec << ")";
}

CMessageRecorder::CMessageRecorder(const char* messageName) : m_message(RegisterWindowMessage(messageName))
{
    // The application object must exist before the window is created.
    EnsureQtApplication();
    CreateEx(0, "BridgeMessageRecorder", messageName, WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0);
}

CMessageRecorder::~CMessageRecorder()
{
    if (m_hWnd)
        DestroyWindow();
}

LRESULT CMessageRecorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == m_message) {
        m_messages.push_back({wParam, lParam});
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CMessageRecorder::WaitForCount(size_t count, std::chrono::milliseconds bound)
{
    return UiPump::RunUntil([&] { return m_messages.size() >= count; }, bound);
}

bool CMessageRecorder::WaitFor(const Posted& message, std::chrono::milliseconds bound)
{
    return UiPump::RunUntil(
        [&] { return std::find(m_messages.begin(), m_messages.end(), message) != m_messages.end(); }, bound);
}
