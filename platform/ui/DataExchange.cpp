/*
 * Moves values between a dialog's controls and its variables in the direction that
 * m_bSaveAndValidate gives: TRUE reads and checks, FALSE fills the controls. An exchange records
 * its control id in the CDataExchange, and a failed parse or a later check uses that record to
 * find the field to report. A check must therefore come right after the exchange of the same
 * field. A failure shows a message, focuses the field and throws CUserException, so the exchanges
 * after it do not run.
 */
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"

#include "core/Resources.h"
#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "ui/PlatformIds.h"
#include "ui/UserException.h"
#include "ui/Wnd.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

CDataExchange::CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd)
{
}

// The id is stored even when the dialog has no such control; Fail then finds nothing to focus and
// just throws. Clearing the edit flag keeps a failure on a check box from selecting text because
// of an earlier edit field.
CWnd* CDataExchange::PrepareCtrl(int id)
{
    CWnd* control = m_pDlgWnd->GetDlgItem(id);
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return control;
}

CWnd* CDataExchange::PrepareEditCtrl(int id)
{
    CWnd* control = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Looks the control up again by its id, so no window pointer is kept between calls. The EM_SETSEL
// range 0 to -1 selects the whole text.
void CDataExchange::Fail()
{
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        control->SetFocus();
        if (m_bEditLastControl)
            control->SendMessage(EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// Scans the format but not the inserted arguments, so an argument that itself contains "%2" comes
// out unchanged. With "1" and "10", "%1 to %2" gives "1 to 10"; a "%" at the end or before another
// character is copied as it is.
CString AfxFormatStrings(const CString& format, const CString& arg1, const CString& arg2)
{
    CString result;
    for (int i = 0; i < format.GetLength(); ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < format.GetLength() && (format[i + 1] == '1' || format[i + 1] == '2')) {
            result += format[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

namespace {

CString LoadText(UINT id)
{
    const char* text = Resources::FindString(id);
    return CString(text ? text : "");
}

// Shows the framework's message and ends the exchange on the last prepared control.
[[noreturn]] void FailWith(CDataExchange* pDX, const CString& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Gives empty text when the control is missing. A number exchange then fails to parse, while a
// CString variable becomes empty.
CString ControlText(CDataExchange* pDX, int id)
{
    CString text;
    if (CWnd* control = pDX->PrepareEditCtrl(id))
        control->GetWindowText(text);
    return text;
}

void SetControlText(CDataExchange* pDX, int id, const CString& text)
{
    if (CWnd* control = pDX->PrepareEditCtrl(id))
        control->SetWindowText(text);
}

// Whole-text integer parsing (surrounding blanks allowed) into T's range.
template <typename T> void TextInteger(CDataExchange* pDX, int id, T& value)
{
    // Widening to 64 bits prints a BYTE as a number: 65 shows as "65", not "A".
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        if constexpr (std::is_signed_v<T>)
            text.Format("%lld", static_cast<long long>(value));
        else
            text.Format("%llu", static_cast<unsigned long long>(value));
        SetControlText(pDX, id, text);
        return;
    }
    CString text = ControlText(pDX, id);
    text.Trim();
    const char* begin = text.GetString();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject good
    // input.
    errno = 0;
    long long parsed = std::strtoll(begin, &end, 10);
    // The test on *begin rejects an empty field, where end also stops at the terminator. "12a"
    // fails because end stops at "a". For a BYTE, "300" parses whole but exceeds 255; for a UINT,
    // "-1" lies below 0.
    const bool whole = *begin && end && *end == '\0' && errno != ERANGE;
    if (!whole || parsed < static_cast<long long>(std::numeric_limits<T>::min()) ||
        parsed > static_cast<long long>(std::numeric_limits<T>::max()))
        FailWith(pDX, LoadText(AFX_IDP_PARSE_INT));
    // FailWith does not return, so a rejected text leaves the variable as it was.
    value = static_cast<T>(parsed);
}

// With 6 digits a float 0.1 shows as "0.1"; more digits would bring out its binary rounding.
// Reading follows TextInteger, and the double is checked against T's largest magnitude before the
// narrowing cast.
template <typename T> void TextReal(CDataExchange* pDX, int id, T& value, int digits)
{
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format("%.*g", digits, double(value));
        SetControlText(pDX, id, text);
        return;
    }
    CString text = ControlText(pDX, id);
    text.Trim();
    const char* begin = text.GetString();
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(begin, &end);
    if (!*begin || *end != '\0' || errno == ERANGE || parsed > double(std::numeric_limits<T>::max()) ||
        parsed < -double(std::numeric_limits<T>::max()))
        FailWith(pDX, LoadText(AFX_IDP_PARSE_REAL));
    value = static_cast<T>(parsed);
}

// Passes at once while filling, so a variable that starts out of range is still shown. Both bounds
// are inclusive: for 1 to 10, 10 passes and 11 fails.
template <typename T> void RangeInteger(CDataExchange* pDX, T value, T minVal, T maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString low, high;
    if constexpr (std::is_signed_v<T>) {
        low.Format("%lld", static_cast<long long>(minVal));
        high.Format("%lld", static_cast<long long>(maxVal));
    } else {
        low.Format("%llu", static_cast<unsigned long long>(minVal));
        high.Format("%llu", static_cast<unsigned long long>(maxVal));
    }
    FailWith(pDX, AfxFormatStrings(LoadText(AFX_IDP_PARSE_INT_RANGE), low, high));
}

void RangeReal(CDataExchange* pDX, double value, double minVal, double maxVal, int digits)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString low, high;
    low.Format("%.*g", digits, minVal);
    high.Format("%.*g", digits, maxVal);
    FailWith(pDX, AfxFormatStrings(LoadText(AFX_IDP_PARSE_REAL_RANGE), low, high));
}

// A control state that one message reads and another sets (check, selection).
void ExchangeState(CDataExchange* pDX, int id, int& value, UINT getMessage, UINT setMessage)
{
    // A missing control leaves the variable untouched. For a list or combo box, -1 means no
    // selection in both directions.
    CWnd* control = pDX->PrepareCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = int(control->SendMessage(getMessage));
    else
        control->SendMessage(setMessage, WPARAM(value));
}

} // namespace

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->m_bSaveAndValidate)
        value = ControlText(pDX, id);
    else
        SetControlText(pDX, id, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) { TextInteger(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, int id, UINT& value) { TextInteger(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, int id, long& value) { TextInteger(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, int id, short& value) { TextInteger(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, int id, BYTE& value) { TextInteger(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, int id, double& value) { TextReal(pDX, id, value, DBL_DIG); }
void DDX_Text(CDataExchange* pDX, int id, float& value) { TextReal(pDX, id, value, FLT_DIG); }

void DDX_Check(CDataExchange* pDX, int id, int& value) { ExchangeState(pDX, id, value, BM_GETCHECK, BM_SETCHECK); }

// Walks the siblings from the first button until a later one has WS_GROUP; the first is exempt
// because it normally carries that style itself. If the first and fourth siblings have WS_GROUP, a
// check on the second reads as 1. Each sibling passed is counted, so the group's buttons must be
// adjacent. When filling, -1 matches no index and clears them all.
void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    CWnd* first = pDX->PrepareCtrl(id);
    if (!first)
        return;
    CWnd* parent = first->GetParent();
    std::vector<CWnd*> siblings = parent->GetChildren();
    auto it = std::find(siblings.begin(), siblings.end(), first);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    for (int index = 0; it != siblings.end(); ++it, ++index) {
        CWnd* button = *it;
        if (index > 0 && (button->GetStyle() & WS_GROUP))
            break;
        if (pDX->m_bSaveAndValidate) {
            if (button->SendMessage(BM_GETCHECK) == BST_CHECKED)
                value = index;
        } else {
            button->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) { ExchangeState(pDX, id, index, CB_GETCURSEL, CB_SETCURSEL); }

void DDX_CBString(CDataExchange* pDX, int id, CString& value)
{
    CWnd* control = pDX->PrepareCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        control->GetWindowText(value);
        return;
    }
    // An item that starts with the text is selected; a text no item has stays in the edit part.
    if (control->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR)
        control->SetWindowText(value);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) { ExchangeState(pDX, id, index, LB_GETCURSEL, LB_SETCURSEL); }

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (control.GetSafeHwnd())
        return;
    // Called just to record the id; SubclassDlgItem finds the window itself.
    pDX->PrepareCtrl(id);
    // A template without the control is the program's error: the control stays without a window.
    control.SubclassDlgItem(UINT(id), pDX->m_pDlgWnd);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { RangeInteger(pDX, value, minVal, maxVal); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { RangeInteger(pDX, value, minVal, maxVal); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { RangeInteger(pDX, value, minVal, maxVal); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    RangeInteger(pDX, value, minVal, maxVal);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    RangeInteger(pDX, value, minVal, maxVal);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) { RangeInteger(pDX, value, minVal, maxVal); }
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    RangeReal(pDX, value, minVal, maxVal, DBL_DIG);
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal)
{
    RangeReal(pDX, value, minVal, maxVal, FLT_DIG);
}

// Works on m_idLastControl, so it must directly follow the DDX_Text of the same field: filling
// sends the limit to that control, and a failure while saving focuses it. A text of exactly count
// characters passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count)
{
    if (!pDX->m_bSaveAndValidate) {
        if (CWnd* control = pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl))
            control->SendMessage(EM_LIMITTEXT, WPARAM(count));
        return;
    }
    if (value.GetLength() <= count)
        return;
    CString limit;
    limit.Format("%d", count);
    FailWith(pDX, AfxFormatStrings(LoadText(AFX_IDP_PARSE_STRING_SIZE), limit));
}
