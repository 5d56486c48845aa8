// What the control classes share: text across the Qt boundary (CString holds Windows-1250, Qt
// UTF-16), notifications to the parent, and owner drawing through a CDC.
#pragma once

#include "core/String.h"
#include "ui/ControlMessages.h"

#include <QString>

#include <functional>

class CWnd;
class QPainter;
class QRect;

namespace Controls {

QString ToQt(const CString& text);
CString FromQt(const QString& text);

// Marks changes the program makes (not the user) while it lives, so that they are not reported.
struct QuietChange {
    explicit QuietChange(int& counter) : m_counter(counter) { ++m_counter; }
    ~QuietChange() { --m_counter; }
    QuietChange(const QuietChange&) = delete;
    QuietChange& operator=(const QuietChange&) = delete;
    int& m_counter;
};

// WM_GETTEXT's answer: 'text' into the buffer (lParam) of wParam bytes, terminated.
LRESULT CopyText(const CString& text, WPARAM wParam, LPARAM lParam);

// The list and combo boxes' search: from after 'startAfter' round to it, case-insensitive, for an
// item starting with 'text' (or equal to it with 'exact'); -1 when none.
int FindItem(int count, const std::function<QString(int)>& itemText, int startAfter, LPCTSTR text, bool exact);

// Where a sorted list inserts 'text': after the items that compare less or equal, case-insensitive.
int SortedPosition(int count, const std::function<QString(int)>& itemText, LPCTSTR text);

// WM_COMMAND with the control's id and 'code' to its parent.
void NotifyCommand(CWnd& control, UINT code);
// WM_NOTIFY to the parent with 'header' filled in for the control; the parent's answer.
LRESULT NotifyParent(CWnd& control, NMHDR& header, UINT code);

// Draws an owner-drawn item: 'draw' gets a DRAWITEMSTRUCT whose CDC paints 'area' (item
// coordinates as in the control), and the result lands on 'painter'.
void PaintOwnerDrawn(QPainter& painter, const QRect& area, DRAWITEMSTRUCT& item,
                     const std::function<void(DRAWITEMSTRUCT&)>& draw);

// WM_DRAWITEM to the parent; when no parent handler takes it, 'fallback' (the control's own
// DrawItem) draws.
void SendDrawItem(CWnd& control, DRAWITEMSTRUCT& item, const std::function<void(DRAWITEMSTRUCT&)>& fallback);
// WM_MEASUREITEM likewise.
void SendMeasureItem(CWnd& control, MEASUREITEMSTRUCT& item, const std::function<void(MEASUREITEMSTRUCT&)>& fallback);

} // namespace Controls
