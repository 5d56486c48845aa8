// CStatic: text labels (left, centred, right), pictures (a bitmap or an icon resource) and
// owner-drawn areas, which ask the parent to draw them with WM_DRAWITEM.
#pragma once

#include "ui/Wnd.h"

class CBitmap;

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

    // The picture shown (SS_BITMAP/SS_ICON); the static keeps a copy of the pixels.
    void SetBitmap(const CBitmap* bitmap);
    // An icon or bitmap resource by id; FALSE when there is none.
    BOOL SetIcon(UINT resourceId);

    // Owner-drawn statics whose parent does not draw them draw here.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
