// CButton: push buttons, check boxes (two- and three-state, automatic or not), radio buttons and
// group boxes, on Qt's button widgets. The check state follows the Windows rules rather than Qt's:
// a plain check box or radio button only reports the click (BN_CLICKED) and its owner sets the
// state; the automatic kinds change it themselves, an automatic radio button unchecking the other
// automatic radio buttons of its group (from a WS_GROUP control up to the next one).
#pragma once

#include "ui/Wnd.h"

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT Type() const { return GetStyle() & BS_TYPEMASK; }
    // The state a click moves the button to (the automatic kinds only).
    void AdvanceCheck();
    void UncheckGroupSiblings();
    class QAbstractButton* Button() const;
};
