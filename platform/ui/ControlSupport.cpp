/*
 * Moves text between CString and Qt, searches item lists through a callback, and sends a control's
 * notifications to its parent. The senders fill in the control's id and, where the structure has a
 * field for it, its window handle; without a parent the notification is dropped or the fallback
 * runs. Owner drawing goes through a temporary image, because a CDC opens its own painter and
 * cannot share the one passed in.
 */
#include "ui/ControlSupport.h"

#include "ui/DC.h"
#include "ui/Wnd.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace Controls {

QString ToQt(const CString& text)
{
    std::u16string utf16 = text.ToUtf16();
    return QString::fromUtf16(utf16.data(), qsizetype(utf16.size()));
}

CString FromQt(const QString& text)
{
    return CString::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

LRESULT CopyText(const CString& text, WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<LPTSTR>(lParam);
    if (!buffer || wParam == 0)
        return 0;
    // One byte is kept for the terminator: with wParam 5 and a text of 8 bytes, 4 are copied and
    // buffer[4] becomes zero. The result, 4, does not count the terminator.
    const size_t n = std::min<size_t>(size_t(wParam) - 1, size_t(text.GetLength()));
    std::memcpy(buffer, text.GetString(), n);
    buffer[n] = '\0';
    return LRESULT(n);
}

int FindItem(int count, const std::function<QString(int)>& itemText, int startAfter, LPCTSTR text, bool exact)
{
    const QString wanted = ToQt(text ? text : "");
    // With 5 items and startAfter 2 the order is 3, 4, 0, 1, 2, so the starting item is tried
    // last. With no items the loop does not run and the modulo is never reached.
    const int first = startAfter < 0 || startAfter >= count ? 0 : startAfter + 1;
    for (int i = 0; i < count; ++i) {
        const int index = (first + i) % count;
        const QString item = itemText(index);
        if (exact ? item.compare(wanted, Qt::CaseInsensitive) == 0 : item.startsWith(wanted, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}

int SortedPosition(int count, const std::function<QString(int)>& itemText, LPCTSTR text)
{
    const QString key = ToQt(text ? text : "");
    int index = 0;
    // Going on past equal items keeps them in the order of their insertion. The items must already
    // be sorted by this same comparison.
    while (index < count && itemText(index).compare(key, Qt::CaseInsensitive) <= 0)
        ++index;
    return index;
}

void NotifyCommand(CWnd& control, UINT code)
{
    if (CWnd* parent = control.GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(control.GetDlgCtrlID()), WORD(code)),
                            reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
}

LRESULT NotifyParent(CWnd& control, NMHDR& header, UINT code)
{
    header.hwndFrom = control.GetSafeHwnd();
    header.idFrom = UINT_PTR(control.GetDlgCtrlID());
    header.code = code;
    CWnd* parent = control.GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header)) : 0;
}

void PaintOwnerDrawn(QPainter& painter, const QRect& area, DRAWITEMSTRUCT& item,
                     const std::function<void(DRAWITEMSTRUCT&)>& draw)
{
    if (area.isEmpty())
        return;
    // The item is drawn into an image of its own (a CDC owns its painter) at the item's place.
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the CDC, and with it the painter on the image, before the image is
        // drawn.
        CDC dc;
        dc.AttachImage(&image);
        // An area starting at x = 10 is drawn with its own coordinates, and the origin of -10
        // brings its left edge to column 0 of the image.
        dc.SetViewportOrg(-area.left(), -area.top());
        item.hDC = &dc;
        // QRect::right() and bottom() name the last pixel inside, while a RECT's edges lie one
        // beyond it.
        item.rcItem = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        draw(item);
        item.hDC = nullptr;
    }
    painter.drawImage(area.topLeft(), image);
}

void SendDrawItem(CWnd& control, DRAWITEMSTRUCT& item, const std::function<void(DRAWITEMSTRUCT&)>& fallback)
{
    item.CtlID = UINT(control.GetDlgCtrlID());
    item.hwndItem = control.GetSafeHwnd();
    CWnd* parent = control.GetParent();
    // A parent whose handler returns 0 counts as not having drawn, so the fallback runs then too.
    if (!parent || !parent->SendMessage(WM_DRAWITEM, WPARAM(item.CtlID), reinterpret_cast<LPARAM>(&item)))
        fallback(item);
}

void SendMeasureItem(CWnd& control, MEASUREITEMSTRUCT& item, const std::function<void(MEASUREITEMSTRUCT&)>& fallback)
{
    item.CtlID = UINT(control.GetDlgCtrlID());
    CWnd* parent = control.GetParent();
    if (!parent || !parent->SendMessage(WM_MEASUREITEM, WPARAM(item.CtlID), reinterpret_cast<LPARAM>(&item)))
        fallback(item);
}

} // namespace Controls
