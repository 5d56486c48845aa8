/*
 * Creates a window that is hidden once it is set up, and drives the program through the messages
 * it receives. Creation loads the settings, destruction saves them and ends the message loop, and
 * each WM_COPYDATA in between goes to the relay together with the id of its sending process. The
 * relay works on the same settings object as the window.
 */
#include "PelvarWnd.h"

#include "resource.h"

#include "core/Resources.h"
#include "ui/Dialog.h"
#include "ui/MessageLoop.h"
#include "ui/SysColors.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

constexpr int kWindowSize = 100;

} // namespace

// The relay keeps a reference to m_settings, so it sees the values that WM_CREATE reads later;
// m_settings must stay declared before m_relay.
CPelvarWnd::CPelvarWnd() : m_relay(m_settings) {}

BOOL CPelvarWnd::CreateMainWindow(const CString& className, const CString& title)
{
    if (FindWindow(className, nullptr))
        return FALSE;
    m_nIDResource = IDC_PELVAR;
    m_menu = std::make_unique<CMenu>();
    // A menu that fails to load is dropped, and creation goes on without one.
    if (!m_menu->LoadMenu(IDC_PELVAR))
        m_menu.reset();
    LoadAccelTable(IDC_PELVAR);
    m_strTitle = title;
    if (!CreateEx(0, className, title, WS_OVERLAPPEDWINDOW | WS_MINIMIZE, CRect(0, 0, kWindowSize, kWindowSize),
                  nullptr, 0))
        return FALSE;
    m_backgroundColor = GetSysColor(COLOR_WINDOW);
    if (const Resources::ImageResource* icon = Resources::FindIcon(IDI_PELVAR)) {
        QImage image;
        if (image.loadFromData(icon->data, int(icon->size)))
            GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }
    ShowWindow(SW_HIDE);
    UpdateWindow();
    return TRUE;
}

LRESULT CPelvarWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return MainWndProc(message, wParam, lParam);
}

LRESULT CPelvarWnd::MainWndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        m_settings.ReadProgramSettings();
        break;
    case WM_DESTROY:
        m_settings.WriteProgramSettings();
        PostQuitMessage(0);
        break;
    case WM_COPYDATA:
        // The bus copied the datum for this call; the sender is the process that sent it.
        if (const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam))
            m_relay.OnCopyData(*data, CBus::SenderProcess());
        // Answered with 0 whether or not the relay accepted the datum.
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_ABOUT) {
            CDialog about(IDD_ABOUTBOX, this);
            about.DoModal();
            return 0;
        }
        if (LOWORD(wParam) == IDM_EXIT) {
            DestroyWindow();
            return 0;
        }
        break;
    case WM_PAINT:
        // Nothing is drawn; validating the area keeps WM_PAINT from being raised again.
        ValidateRect(nullptr);
        return 0;
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
