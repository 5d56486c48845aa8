/*
 * Passes messages to an installed handler or to standard error, and cuts single items out of
 * newline-separated resource texts. Show and SetHandler share the handler under one lock.
 */
#include "devices/DeviceMessage.h"

#include "core/Resources.h"
#include "core/WinStyles.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace DeviceMessage {

namespace {
std::mutex g_lock;
Handler g_handler;
} // namespace

Handler SetHandler(Handler handler)
{
    std::lock_guard lock(g_lock);
    std::swap(g_handler, handler);
    return handler;
}

int Show(const CString& text, UINT type)
{
    Handler handler;
    {
        // The copy lets the handler run without the lock, so it may itself call Show or SetHandler
        // without deadlock.
        std::lock_guard lock(g_lock);
        handler = g_handler;
    }
    if (handler)
        return handler(text, type);
    std::fprintf(stderr, "\a%s\n", text.GetString());
    return (type & 0x0F) == kRetryCancel ? IDCANCEL : IDOK;
}

CString ListItem(UINT id, int index)
{
    const char* list = Resources::FindString(id);
    if (!list || index < 0)
        return CString();
    const char* begin = list;
    // Index 1 of "a\nb" skips one newline and yields "b".
    for (int i = 0; i < index; ++i) {
        begin = std::strchr(begin, '\n');
        if (!begin)
            return CString();
        ++begin;
    }
    const char* end = std::strchr(begin, '\n');
    return end ? CString(begin, int(end - begin)) : CString(begin);
}

} // namespace DeviceMessage
