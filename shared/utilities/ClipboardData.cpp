#include "utilities/ClipboardData.h"

#include "core/Exceptions.h"
#include "core/WinApp.h"
#include "ipc/Clipboard.h"
#include "ui/Wnd.h"

namespace {
constexpr const char* kFormatName = "CF_KELM_BINARY";

// The clipboard belongs to the application's main window while it is open; without one the
// program is not running its interface and does not touch the clipboard.
HWND MainWindow()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
}
} // namespace

int WriteClipboardData(CSharedFile& file)
{
    HWND owner = MainWindow();
    if (!owner)
        return 0;
    UINT format = RegisterClipboardFormat(kFormatName);
    if (!format || !OpenClipboard(owner))
        return 0;
    int done = 0;
    if (EmptyClipboard()) {
        if (HGLOBAL block = file.Detach()) {
            if (SetClipboardData(format, block))
                done = 1;
            else
                file.SetHandle(block); // not taken: the bytes go back to the file
        }
    }
    CloseClipboard();
    return done;
}

int ReadClipboardData(CMemFile& file)
{
    int done = 0;
    try {
        file.SetLength(0);
        HWND owner = MainWindow();
        UINT format = owner ? RegisterClipboardFormat(kFormatName) : 0;
        if (!format || !IsClipboardFormatAvailable(format) || !OpenClipboard(owner))
            return 0;
        HGLOBAL block = GetClipboardData(format);
        SIZE_T size = block ? GlobalSize(block) : 0;
        const void* bytes = size ? GlobalLock(block) : nullptr;
        if (bytes) {
            try {
                file.Write(bytes, UINT(size));
                file.SeekToBegin();
                done = 1;
            } catch (CException* e) {
                e->Delete();
            }
            GlobalUnlock(block);
        }
        CloseClipboard();
    } catch (CException* e) {
        e->Delete();
    }
    return done;
}
