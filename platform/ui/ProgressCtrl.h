// CProgressCtrl on a QProgressBar, with a 32-bit range (SetRange32), a step for StepIt (which
// wraps round to the lower limit past the upper one, as the system control does) and PBS_VERTICAL.
#pragma once

#include "ui/Wnd.h"

class QProgressBar;

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos); // the previous position
    int GetPos() const;
    int OffsetPos(int delta); // the previous position
    int SetStep(int step);    // the previous step
    int StepIt();             // the previous position

private:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    QProgressBar* Bar() const;
    int m_step = 10;
};
