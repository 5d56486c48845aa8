#include "utilities/ClipboardData.h"

#include "core/Exceptions.h"
#include "ipc/Clipboard.h"

namespace {
constexpr const char* kFormatName = "CF_KELM_BINARY";
}

// The clipboard is opened without an owner window: the application object has no main window
// member yet through which the framework would name one.
int WriteClipboardData(CSharedFile& file)
{
    UINT format = RegisterClipboardFormat(kFormatName);
    if (!format || !OpenClipboard(nullptr))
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
        UINT format = RegisterClipboardFormat(kFormatName);
        if (!format || !IsClipboardFormatAvailable(format) || !OpenClipboard(nullptr))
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
