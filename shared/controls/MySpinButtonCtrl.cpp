/*
 * Keeps a decimal number in the buddy's text while the up-down control itself counts whole steps.
 * Init sets the scale and the format first, because ConvertPos and Format depend on them. A step
 * reads the buddy's text, moves on from that value and writes the result back; the control's own
 * position is the start only when the number in the text lies outside the range.
 */
#include "controls/MySpinButtonCtrl.h"

#include "utilities/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CMySpinButtonCtrl, CSpinButtonCtrl)

namespace {
constexpr double kNoValue = -1.0;
}

CMySpinButtonCtrl::CMySpinButtonCtrl() = default;
CMySpinButtonCtrl::~CMySpinButtonCtrl() = default;

int CMySpinButtonCtrl::ConvertPos(double x) const
{
    // Formatting without decimals rounds to nearest, where a plain cast would truncate: 0.29 x 100
    // comes out just below 29 in binary and still gives 29.
    CString text;
    text.Format("%.0f", x * m_dScale);
    return std::atoi(text);
}

CString CMySpinButtonCtrl::Format(int pos) const
{
    CString text;
    text.Format(m_strFormat, pos / m_dScale);
    return text;
}

void CMySpinButtonCtrl::SetBuddyText(const CString& text)
{
    if (CWnd* buddy = GetBuddy())
        buddy->SetWindowText(text);
}

void CMySpinButtonCtrl::Init(double min, double max, int decimals, double value)
{
    m_dScale = std::pow(10.0, decimals);
    // With 2 decimals the scale is 100 and the format becomes "%.2f"; the doubled percent sign
    // leaves a single one.
    m_strFormat.Format("%%.%df", decimals);
    // The control's range is 16 bits wide.
    SetRange(short(ConvertPos(min)), short(ConvertPos(max)));
    SetPos(value, true);
}

void CMySpinButtonCtrl::SetPos(double value, bool always)
{
    CString text;
    if (value != kNoValue) {
        const int pos = ConvertPos(value);
        int lower = 0;
        int upper = 0;
        GetRange32(lower, upper);
        if (pos >= lower && pos <= upper) {
            SetPos32(pos);
            text = Format(pos);
        }
    }
    // A value outside the range leaves the text empty, so without 'always' both the buddy and the
    // position stay as they were.
    if (!text.IsEmpty() || always)
        SetBuddyText(text);
}

void CMySpinButtonCtrl::OnBuddyKillFocus()
{
    CWnd* buddy = GetBuddy();
    if (!buddy)
        return;
    CString text;
    buddy->GetWindowText(text);
    double value = 0;
    if (ParseDouble(text, value))
        SetPos(value, false);
}

BOOL CMySpinButtonCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message != WM_NOTIFY || !header || header->code != UDN_DELTAPOS)
        return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, result);
    const auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
    int lower = 0;
    int upper = 0;
    GetRange32(lower, upper);

    CString text;
    if (CWnd* buddy = GetBuddy())
        buddy->GetWindowText(text);
    bool empty = true;
    int start = GetPos32();
    double value = 0;
    if (ParseDouble(text, value)) {
        empty = false;
        const int pos = ConvertPos(value);
        if (pos >= lower && pos <= upper)
            start = pos;
    }
    // From an empty text the first step shows a bound, and moves on from it only when it is 0.
    bool step = true;
    if (empty) {
        // With scale 1 and range 0 to 50, a first step of +1 starts at 0 and shows 1; with range
        // 10 to 50 it shows 10 and stays there.
        start = change->iDelta < 0 ? upper : lower;
        step = start == 0;
    }
    int next = step ? start + change->iDelta : start;
    if (GetStyle() & UDS_WRAP) {
        // For 0 to 9 the size is 10, so one step past 9 gives 10 - 10 = 0.
        const int size = upper - lower + 1;
        if (next < lower)
            next += size;
        else if (next > upper)
            next -= size;
    } else {
        next = std::clamp(next, lower, upper);
    }
    if (next != start || empty)
        SetBuddyText(Format(next));
    // The text holds the value; the control's own step proceeds (its owner hears of it) unless
    // this press only showed a bound.
    *result = step ? 0 : 1;
    return TRUE;
}
