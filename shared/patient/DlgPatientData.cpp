/*
 * Edits one patient's data in a dialog and takes over the input only as a whole. The constructor
 * copies the given patient, OnInitDialog fills the fields from that copy and disables those the
 * mask leaves out, and small handlers tidy names, digits, month and weight as the user works. OnOK
 * reads the fields again one after another and stops at the first bad one with a message and the
 * focus on it. Once they all pass, the gathered record replaces or becomes m_pPatient and the
 * dialog closes.
 */
#include "patient/DlgPatientData.h"

#include "core/DateTime.h"
#include "core/Resources.h"
#include "patient/PatientData.h"
#include "ui/ComboBox.h"
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"
#include "ui/Edit.h"
#include "ui/MessageBox.h"
#include "ui/SpinButtonCtrl.h"
#include "utilities/Dates.h"
#include "utilities/Interface.h"
#include "utilities/Numbers.h"
#include "utilities/StringList.h"
#include "utilities/Text.h"

#include "../../resources/Tolmar/resource.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The limits are inclusive and serve both the checks in OnOK and the numbers in its messages, so
// the two cannot drift apart.
constexpr int MinHeight = 30, MaxHeight = 250;
constexpr double MinWeight = 1.0, MaxWeight = 200.0;
constexpr int MaxAge = 100;
// OnDeltaPosWeight steps by 0.1 and rounds to this many decimals; with 0 decimals a step from 70
// would round back to 70.
constexpr int WeightDecimals = 1;

CString Number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// The month's names the field accepts: the locale's, then the genitive form of the list.
CString MonthName(int month, int which)
{
    // Months count from 0 here, while dates and the result of ParseMonth count from 1.
    return which == 0 ? GetMonthName(month, 0) : LoadListItem(IDS_MONTHS_GENITIVE, month);
}
} // namespace

BEGIN_MESSAGE_MAP(CDlgPatientData, CDialog)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PD_LAST_NAME, IDC_PD_FIRST_NAME, OnKillFocusName)
    ON_CONTROL(CBN_EDITCHANGE, IDC_PD_MONTH, OnEditChangeMonth)
    ON_CONTROL(CBN_KILLFOCUS, IDC_PD_MONTH, OnKillFocusMonth)
    ON_CONTROL(CBN_EDITCHANGE, IDC_PD_DAY, OnEditChangeDay)
    ON_CONTROL(CBN_EDITCHANGE, IDC_PD_YEAR, OnEditChangeYear)
    ON_NOTIFY(UDN_DELTAPOS, IDC_PD_WEIGHT_SPIN, OnDeltaPosWeight)
END_MESSAGE_MAP()

CDlgPatientData::CDlgPatientData(const CPatientData* patient, int enableMask, CWnd* parent)
    : CDialog(IDD_PATIENT_DATA, parent), m_nEnableMask(enableMask)
{
    // Works on a copy, so the caller's record is not touched by the dialog.
    if (patient)
        m_pPatient = new CPatientData(*patient);
    CString decimals;
    // The doubled percent sign comes out as one, so a value of 1 gives the format "%.1f".
    decimals.Format("%%.%df", WeightDecimals);
    m_strWeightFormat = decimals;
}

CDlgPatientData::~CDlgPatientData()
{
    delete m_pPatient;
}

CString CDlgPatientData::LoadMessage(UINT id)
{
    return LoadStringA(id);
}

CString CDlgPatientData::FieldText(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    return text;
}

CString CDlgPatientData::FormatWeight(double weight) const
{
    CString s;
    s.Format(m_strWeightFormat, weight);
    return s;
}

int CDlgPatientData::LastYear() const
{
    return COleDateTime::GetCurrentTime().GetYear();
}

int CDlgPatientData::FirstYear() const
{
    // In a year 2024 the first year is 1924, and the list built from both bounds has 101 entries.
    return LastYear() - MaxAge;
}

BOOL CDlgPatientData::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* heightSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PD_HEIGHT_SPIN));
    heightSpin->SetRange32(MinHeight, MaxHeight);
    // The weight steps by a tenth; the dialog moves it itself, so the spin keeps no position.
    static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PD_WEIGHT_SPIN))->SetRange32(UD_MINVAL, UD_MAXVAL);
    // A new patient starts with an empty height, which OnOK reports as missing, instead of a
    // number nobody entered.
    SetDlgItemText(IDC_PD_HEIGHT, "");

    // The limit holds for typing but not for text set by the program, which is why CheckName tests
    // the length of the names again.
    for (int id : {IDC_PD_LAST_NAME, IDC_PD_FIRST_NAME, IDC_PD_PATIENT_CODE})
        static_cast<CEdit*>(GetDlgItem(id))->LimitText(MaxNameLength);
    auto* day = static_cast<CComboBox*>(GetDlgItem(IDC_PD_DAY));
    auto* month = static_cast<CComboBox*>(GetDlgItem(IDC_PD_MONTH));
    auto* year = static_cast<CComboBox*>(GetDlgItem(IDC_PD_YEAR));
    for (int d = 1; d <= 31; ++d)
        day->AddString(Number(d));
    for (int m = 0; m < 12; ++m)
        month->AddString(GetMonthName(m, 0));
    for (int y = FirstYear(); y <= LastYear(); ++y)
        year->AddString(Number(y));
    day->LimitText(2);
    year->LimitText(4);

    // Without a patient the enable mask is not applied, and TRUE leaves the initial focus to the
    // dialog.
    if (!m_pPatient)
        return TRUE;
    const CPatientData& p = *m_pPatient;
    SetDlgItemText(IDC_PD_LAST_NAME, p.m_strLastName);
    SetDlgItemText(IDC_PD_FIRST_NAME, p.m_strFirstName);
    SetDlgItemText(IDC_PD_PATIENT_CODE, p.GetPatientCode());
    // An invalid birth date leaves the three boxes empty, so OnOK will ask for the day first.
    if (p.m_dateOfBirth.GetStatus() == COleDateTime::valid) {
        SetDlgItemText(IDC_PD_DAY, Number(p.m_dateOfBirth.GetDay()));
        SetDlgItemText(IDC_PD_MONTH, GetMonthName(p.m_dateOfBirth.GetMonth() - 1, 0));
        SetDlgItemText(IDC_PD_YEAR, Number(p.m_dateOfBirth.GetYear()));
    }
    SetDlgItemText(IDC_PD_HEIGHT, Number(p.m_nHeight));
    SetDlgItemText(IDC_PD_WEIGHT, FormatWeight(p.m_dWeight));
    CheckDlgButton(IDC_PD_FEMALE, p.IsFemale() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PD_MALE, p.IsFemale() ? BST_UNCHECKED : BST_CHECKED);

    const struct {
        int bit;
        // Groups with fewer than three controls are filled up with zeros, which the loop below
        // skips.
        int ids[3];
    } groups[] = {
        {EnableLastName, {IDC_PD_LAST_NAME}},
        {EnableFirstName, {IDC_PD_FIRST_NAME}},
        {EnablePatientCode, {IDC_PD_PATIENT_CODE}},
        {EnableBirthDate, {IDC_PD_DAY, IDC_PD_MONTH, IDC_PD_YEAR}},
        {EnableHeight, {IDC_PD_HEIGHT, IDC_PD_HEIGHT_SPIN}},
        {EnableWeight, {IDC_PD_WEIGHT, IDC_PD_WEIGHT_SPIN}},
        {EnableSex, {IDC_PD_FEMALE, IDC_PD_MALE}},
    };
    for (const auto& g : groups)
        for (int id : g.ids)
            if (id)
                GetDlgItem(id)->EnableWindow((m_nEnableMask & g.bit) != 0);
    // OK gets the focus, as the entry fields may be disabled; FALSE tells the framework that the
    // focus is already set.
    GotoDlgCtrl(GetDlgItem(IDOK));
    return FALSE;
}

void CDlgPatientData::OnKillFocusName(UINT id)
{
    CString text = FieldText(int(id));
    const CString before = text;
    ProperString(text);
    // Written back just when the tidying changed something, so an unchanged field gets no needless
    // update.
    if (text != before)
        SetDlgItemText(int(id), text);
}

// Takes a number or a month name in either form, ignoring case: "3" gives 3, while "13" gives 0
// and is not tried as a name.
int CDlgPatientData::ParseMonth(const CString& text)
{
    int number = 0;
    if (ParseInt(text, number))
        return number >= 1 && number <= 12 ? number : 0;
    CString name = text;
    name.Trim();
    if (name.IsEmpty())
        return 0;
    for (int m = 0; m < 12; ++m)
        for (int which = 0; which < 2; ++which) {
            const CString candidate = MonthName(m, which);
            if (!candidate.IsEmpty() && candidate.CompareNoCase(name) == 0)
                return m + 1;
        }
    return 0;
}

void CDlgPatientData::OnEditChangeMonth()
{
    const CString text = FieldText(IDC_PD_MONTH);
    // Typing a character makes the text grow past what was typed; a backspace does not, even
    // when it only takes away the completed rest.
    m_bTyping = text.GetLength() > m_strMonthTyped.GetLength();
    // Keeps what was typed and not the completed name. After "F" is completed to "February",
    // typing "e" over the selected rest leaves "Fe", which is longer than "F" and counts as
    // typing; measured against "February" it would look like a deletion.
    m_strMonthTyped = text;
    if (!m_bTyping || text.IsEmpty())
        return;
    int found = -1;
    for (int m = 0; m < 12; ++m) {
        const CString name = GetMonthName(m, 0);
        // Completion needs a single match: with English names "F" fits February alone, while "J"
        // fits three months and is left as typed.
        if (name.GetLength() >= text.GetLength() && name.Left(text.GetLength()).CompareNoCase(text) == 0) {
            if (found >= 0)
                return; // more than one month begins so
            found = m;
        }
    }
    if (found < 0)
        return;
    auto* month = static_cast<CComboBox*>(GetDlgItem(IDC_PD_MONTH));
    month->SetWindowText(GetMonthName(found, 0));
    // Selects the added part up to the end, so that the next character typed replaces it.
    month->SetEditSel(text.GetLength(), -1);
}

// Turns a number, another case or the genitive form into the list's own name, so "2" becomes
// "February" with English names; unknown text stays for OnOK to report.
void CDlgPatientData::OnKillFocusMonth()
{
    const CString text = FieldText(IDC_PD_MONTH);
    if (const int month = ParseMonth(text); month > 0 && text != GetMonthName(month - 1, 0))
        SetDlgItemText(IDC_PD_MONTH, GetMonthName(month - 1, 0));
    // The text now in the field becomes the length against which the next edit is measured.
    m_strMonthTyped = FieldText(IDC_PD_MONTH);
}

void CDlgPatientData::OnEditChangeDay()
{
    KeepDigits(IDC_PD_DAY);
}

void CDlgPatientData::OnEditChangeYear()
{
    KeepDigits(IDC_PD_YEAR);
}

// "1a9" becomes "19", and a sign or a space goes as well. The field is written just when something
// was dropped, so normal typing is not disturbed.
void CDlgPatientData::KeepDigits(int comboId)
{
    const CString text = FieldText(comboId);
    CString digits;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] >= '0' && text[i] <= '9')
            digits += text[i];
    if (digits != text)
        SetDlgItemText(comboId, digits);
}

// From 70.0 a delta of 1 gives 70.1, and at 200.0 it stays 200.0. Rounding after each step keeps
// binary errors of 0.1 from adding up.
void CDlgPatientData::OnDeltaPosWeight(NMHDR* header, LRESULT* result)
{
    const auto* updown = reinterpret_cast<const NMUPDOWN*>(header);
    double weight = 0;
    // An empty or unreadable field counts as the minimum, so the first step up gives 1.1.
    if (!ParseDouble(FieldText(IDC_PD_WEIGHT), weight))
        weight = MinWeight;
    // The up arrow of a spin whose lower limit is the smaller one proposes +1.
    weight = std::clamp(Round(weight + updown->iDelta * 0.1, WeightDecimals), MinWeight, MaxWeight);
    SetDlgItemText(IDC_PD_WEIGHT, FormatWeight(weight));
    *result = 1; // the spin itself keeps no position
}

// Returns FALSE so that CheckName can pass the failure straight on; OnOK returns after it, which
// keeps the dialog open.
BOOL CDlgPatientData::Fail(int fieldId, const CString& message)
{
    MsgBox(message, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(fieldId));
    return FALSE;
}

BOOL CDlgPatientData::CheckName(int id, CString& name, UINT emptyId, UINT invalidId, UINT tooLongId)
{
    // The tidied name is written back before the tests, so the user sees exactly the text being
    // judged. The name is filled in even on failure, so the caller must pass a record it can throw
    // away.
    name = FieldText(id);
    ProperString(name);
    SetDlgItemText(id, name);
    if (name.IsEmpty())
        return Fail(id, emptyId);
    if (!ValidPersonName(name))
        return Fail(id, invalidId);
    if (name.GetLength() > MaxNameLength)
        return Fail(id, AfxFormatStrings(LoadMessage(tooLongId), Number(MaxNameLength)));
    return TRUE;
}

void CDlgPatientData::OnOK()
{
    // Gathers the input in a local record: a failure halfway leaves m_pPatient as it was, and
    // values the dialog does not edit are carried over.
    CPatientData entered = m_pPatient ? *m_pPatient : CPatientData();

    // The first name is checked once the last name has passed, so one message appears at a time.
    if (!CheckName(IDC_PD_LAST_NAME, entered.m_strLastName, IDS_ENTER_LAST_NAME, IDS_LAST_NAME_INVALID,
                   IDS_LAST_NAME_TOO_LONG) ||
        !CheckName(IDC_PD_FIRST_NAME, entered.m_strFirstName, IDS_ENTER_FIRST_NAME, IDS_FIRST_NAME_INVALID,
                   IDS_FIRST_NAME_TOO_LONG))
        return;

    // The code names the patient's folder, so it must not hold a path's special characters.
    CString code = FieldText(IDC_PD_PATIENT_CODE);
    ProperString(code);
    SetDlgItemText(IDC_PD_PATIENT_CODE, code);
    if (code.FindOneOf("/\\?*") >= 0) {
        Fail(IDC_PD_PATIENT_CODE, IDS_PATIENT_CODE_INVALID);
        return;
    }
    // The patient code is stored in m_strMiddleName. Unlike the two names it may be empty.
    entered.m_strMiddleName = code;

    int day = 0;
    const CString dayText = FieldText(IDC_PD_DAY);
    if (dayText.IsEmpty()) {
        Fail(IDC_PD_DAY, IDS_ENTER_DAY);
        return;
    }
    if (!ParseInt(dayText, day)) {
        Fail(IDC_PD_DAY, IDS_DAY_NOT_NUMBER);
        return;
    }
    // A coarse check of the day alone; whether it exists in the given month, as 31 April does not,
    // shows when the date is built below.
    if (day < 1 || day > 31) {
        Fail(IDC_PD_DAY, IDS_DAY_INVALID);
        return;
    }

    const CString monthText = FieldText(IDC_PD_MONTH);
    if (monthText.IsEmpty()) {
        Fail(IDC_PD_MONTH, IDS_ENTER_MONTH);
        return;
    }
    const int month = ParseMonth(monthText);
    if (month == 0) {
        Fail(IDC_PD_MONTH, IDS_MONTH_INVALID);
        return;
    }
    // Shows the month as it was understood, even if a later field fails.
    SetDlgItemText(IDC_PD_MONTH, GetMonthName(month - 1, 0));

    int year = 0;
    const CString yearText = FieldText(IDC_PD_YEAR);
    if (yearText.IsEmpty()) {
        Fail(IDC_PD_YEAR, IDS_ENTER_YEAR);
        return;
    }
    if (!ParseInt(yearText, year)) {
        Fail(IDC_PD_YEAR, IDS_YEAR_NOT_NUMBER);
        return;
    }
    if (year < FirstYear() || year > LastYear()) {
        Fail(IDC_PD_YEAR, AfxFormatStrings(LoadMessage(IDS_YEAR_INVALID), Number(FirstYear()), Number(LastYear())));
        return;
    }
    if (const int age = LastYear() - year; age < 0 || age > MaxAge) {
        Fail(IDC_PD_YEAR, AfxFormatStrings(LoadMessage(IDS_AGE_RANGE), Number(0), Number(MaxAge)));
        return;
    }
    // An impossible date such as 30 February gets a status other than valid, which is tested
    // before the comparison. The time is midnight, so a birth today passes while tomorrow is
    // refused.
    const COleDateTime born(year, month, day, 0, 0, 0);
    if (born.GetStatus() != COleDateTime::valid || born > COleDateTime::GetCurrentTime()) {
        Fail(IDC_PD_DAY, IDS_BIRTH_DATE_INVALID);
        return;
    }
    entered.m_dateOfBirth = born;

    const CString heightText = FieldText(IDC_PD_HEIGHT);
    if (heightText.IsEmpty()) {
        Fail(IDC_PD_HEIGHT, IDS_ENTER_HEIGHT);
        return;
    }
    // Text that does not begin with a number gives 0, which lies below the minimum, so the range
    // message covers that case too.
    const int height = std::atoi(heightText);
    if (height < MinHeight || height > MaxHeight) {
        Fail(IDC_PD_HEIGHT, AfxFormatStrings(LoadMessage(IDS_HEIGHT_RANGE), Number(MinHeight), Number(MaxHeight)));
        return;
    }
    // The range check above ensures that the value fits a WORD.
    entered.m_nHeight = WORD(height);

    double weight = 0;
    const CString weightText = FieldText(IDC_PD_WEIGHT);
    if (weightText.IsEmpty()) {
        Fail(IDC_PD_WEIGHT, IDS_ENTER_WEIGHT);
        return;
    }
    if (!ParseDouble(weightText, weight)) {
        Fail(IDC_PD_WEIGHT, IDS_WEIGHT_NOT_NUMBER);
        return;
    }
    // Rounded before the check, so 200.04 becomes 200.0 and passes, and the stored value is the
    // one FormatWeight shows.
    weight = Round(weight, WeightDecimals);
    // Written as a negated condition so that a value that is not a number, for which both
    // comparisons are false, is refused as well.
    if (!(weight >= MinWeight && weight <= MaxWeight)) {
        Fail(IDC_PD_WEIGHT, AfxFormatStrings(LoadMessage(IDS_WEIGHT_RANGE), FormatWeight(MinWeight),
                                             FormatWeight(MaxWeight)));
        return;
    }
    entered.m_dWeight = weight;

    const bool female = IsDlgButtonChecked(IDC_PD_FEMALE) == BST_CHECKED;
    // Neither button need be checked for a new patient, so a missing choice is reported instead of
    // being taken as male.
    if (!female && IsDlgButtonChecked(IDC_PD_MALE) != BST_CHECKED) {
        Fail(IDC_PD_FEMALE, IDS_SELECT_SEX);
        return;
    }
    entered.SetFemale(female);

    if (m_pPatient) {
        // Has to come before the assignment, after which the two records would no longer differ.
        m_bChanged = m_pPatient->Differ(entered);
        *m_pPatient = entered;
    } else {
        m_pPatient = new CPatientData(entered);
    }
    // Reached when each check has passed; the base class then closes the dialog.
    CDialog::OnOK();
}
