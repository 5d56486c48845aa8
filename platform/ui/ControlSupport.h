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
