// CMySpinButtonCtrl: an up-down control for decimal values. The control counts in steps of the
// last decimal (position = value x 10^decimals) and writes the value into its buddy edit with that
// many decimals; the buddy's text, not the control, holds the value, and may be empty for "no
// value".
#pragma once

#include "ui/SpinButtonCtrl.h"

class CMySpinButtonCtrl : public CSpinButtonCtrl {
    DECLARE_DYNAMIC(CMySpinButtonCtrl)
public:
    CMySpinButtonCtrl();
    ~CMySpinButtonCtrl() override;

    // Range min..max with 'decimals' decimals; value -1.0 leaves the buddy empty.
    void Init(double min, double max, int decimals, double value);
    // Shows 'value' when it lies within the range; the buddy is written when there is something
    // to write or 'always' is set (so -1.0 with 'always' empties it).
    void SetPos(double value, bool always);
    // For the owner to call when the buddy loses the focus: takes a typed number.
    void OnBuddyKillFocus();

    // The up-down step, reflected from the parent's notification.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // The position of a value, rounded to the nearest step.
    int ConvertPos(double x) const;

private:
    CString Format(int pos) const;
    void SetBuddyText(const CString& text);

    double m_dScale = 1.0;
    CString m_strFormat = "%.0f";
};
