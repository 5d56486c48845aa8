// CSpinButtonCtrl: an up-down control (two arrow buttons) with a range, a position and an
// optional buddy window. Each step first asks the parent with UDN_DELTAPOS (an NMUPDOWN with the
// position and the proposed change, which a non-zero answer cancels), then moves the position
// (clamped, or wrapped round with UDS_WRAP), writes it into the buddy (UDS_SETBUDDYINT) and tells
// the parent with WM_VSCROLL (WM_HSCROLL for UDS_HORZ) SB_THUMBPOSITION and SB_ENDSCROLL.
// UDS_AUTOBUDDY takes the previous sibling as buddy, UDS_ALIGNRIGHT/LEFT place the control at
// its edge, UDS_ARROWKEYS lets the arrow keys in the buddy step. The change is +1 for the up (or
// right) arrow when the upper limit is the larger, else -1.
#pragma once

#include "ui/ControlMessages.h"
#include "ui/Wnd.h"

#include <QObject>

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl();
    ~CSpinButtonCtrl() override;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    DWORD GetRange() const { return MAKELONG(WORD(m_upper), WORD(m_lower)); }
    void GetRange(int& lower, int& upper) const { GetRange32(lower, upper); }
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos) { return SetPos32(pos); } // the previous position
    int SetPos32(int pos);
    // The position (read back from a UDS_SETBUDDYINT buddy); the high word is non-zero when the
    // buddy's text is no number.
    int GetPos() const;
    int GetPos32(LPBOOL error = nullptr) const;
    CWnd* SetBuddy(CWnd* buddy); // the previous buddy
    CWnd* GetBuddy() const;
    int SetBase(int base);
    UINT GetBase() const { return UINT(m_base); }
    BOOL SetAccel(int count, const struct UDACCEL* accel);

    // One step up (+1) or down (-1), as a click on an arrow does.
    void Step(int direction);

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void WriteBuddy();
    void AlignToBuddy();

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_base = 10;
    HWND m_buddy = nullptr;
    QObject* m_buddyKeys = nullptr;
};
