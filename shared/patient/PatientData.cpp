/*
 * Holds one patient's record: checks and normalises it, compares it, works out ages, lets a dialog
 * fill it and moves it through archives. Validate works on a copy and commits only when no check
 * fails; Valid runs it on a further copy and compares the outcome. The age methods come down to
 * GetAgeAtDate, whose -1 means that there is no usable age. The record owns its test information,
 * so copying duplicates it and replacing it goes through SetTestInfo. ExtractPatientFromFile loads
 * such a record out of a test file.
 */
#include "patient/PatientData.h"

#include "core/Archive.h"
#include "core/Exceptions.h"
#include "core/File.h"
#include "core/Resources.h"
#include "parameters/TestInfo.h"
#include "patient/DlgPatientData.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/PlatformIds.h"
#include "ui/Wnd.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"
#include "utilities/Text.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The schema number is written with the class, and VERSIONABLE_SCHEMA lets Serialize see an older
// number and pick the layout to read.
IMPLEMENT_SERIAL(CPatientData, CObject, VERSIONABLE_SCHEMA | 2)

namespace {
// String resources of the library.
constexpr UINT IDS_SEX_FEMALE = 41025, IDS_SEX_MALE = 41026;
constexpr UINT IDS_AGE_YEAR = 41027, IDS_AGE_YEARS_MANY = 41028, IDS_AGE_YEARS_FEW = 41029;
constexpr UINT IDS_AGE_UNDER = 41022, IDS_AGE_GROUP = 41023;

constexpr int MaxFieldLength = 30;
constexpr int MinHeight = 30, MaxHeight = 250;
constexpr double MinWeight = 1.0, MaxWeight = 200.0;

// Keeps the first 30 characters: a text of 35 loses its last 5, one of 30 stays whole.
void CutField(CString& s)
{
    if (s.GetLength() > MaxFieldLength)
        s = s.Left(MaxFieldLength);
}

// A name put into proper form; true when it is a valid person's name before it is cut.
bool NormaliseName(CString& s)
{
    ProperString(s);
    // The verdict comes before the cut, so an overlong but valid name passes and is shortened
    // rather than refused.
    const bool good = ValidPersonName(s) != 0;
    CutField(s);
    return good;
}
} // namespace

CPatientData::CPatientData()
{
    m_dateOfBirth.SetStatus(COleDateTime::null);
}

// The member initialisers have already set m_pTestInfo to null, so the assignment can test it and
// allocate a separate copy.
CPatientData::CPatientData(const CPatientData& src) : CObject()
{
    *this = src;
}

CPatientData& CPatientData::operator=(const CPatientData& src)
{
    if (this == &src)
        return *this;
    m_lPatientID = src.m_lPatientID;
    m_strLastName = src.m_strLastName;
    m_strFirstName = src.m_strFirstName;
    m_strMiddleName = src.m_strMiddleName;
    m_dateOfBirth = src.m_dateOfBirth;
    m_nHeight = src.m_nHeight;
    m_dWeight = src.m_dWeight;
    m_strIdentifier = src.m_strIdentifier;
    m_nAux1 = src.m_nAux1;
    m_nAux2 = src.m_nAux2;
    m_strAux = src.m_strAux;
    m_nSex = src.m_nSex;
    // Each record ends up with its own test information: removed when the source has none,
    // overwritten in place when both have one, newly allocated otherwise. Sharing the pointer
    // would make two destructors delete it.
    if (!src.m_pTestInfo)
        SetTestInfo(nullptr);
    else if (m_pTestInfo)
        *m_pTestInfo = *src.m_pTestInfo;
    else
        m_pTestInfo = new CTestInfo(*src.m_pTestInfo);
    return *this;
}

CPatientData::~CPatientData()
{
    delete m_pTestInfo;
}

void CPatientData::SetTestInfo(CTestInfo* pTestInfo)
{
    // Handing back the pointer already held must do nothing, or the delete below would leave the
    // record pointing at freed memory.
    if (pTestInfo == m_pTestInfo)
        return;
    delete m_pTestInfo;
    m_pTestInfo = pTestInfo;
}

CString CPatientData::GetName() const
{
    if (Resources::GetLanguage() == Resources::Hungarian)
        return m_strLastName + " " + m_strFirstName;
    return m_strFirstName + " " + m_strLastName;
}

void CPatientData::SetSex(const char* sex)
{
    // Only an exact "F" gives female; null, an empty text and a lower-case "f" all give male.
    m_nSex = (sex && CString(sex) == "F") ? 1 : 0;
}

CString CPatientData::GetLongSex() const
{
    return LoadStringA(IsFemale() ? IDS_SEX_FEMALE : IDS_SEX_MALE);
}

// Runs the checks chosen by the mask and gathers the failing bits. One failure leaves the whole
// record as it was, including fields that passed.
int CPatientData::Validate(int mask)
{
    CPatientData copy(*this);
    int failed = 0;
    if ((mask & LastName) && !NormaliseName(copy.m_strLastName))
        failed |= LastName;
    if ((mask & FirstName) && !NormaliseName(copy.m_strFirstName))
        failed |= FirstName;
    // The middle name is only shortened and cannot fail, since it also serves as the patient code
    // and need not look like a name.
    if (mask & MiddleName)
        CutField(copy.m_strMiddleName);
    if ((mask & BirthDate) && copy.m_dateOfBirth.GetStatus() != COleDateTime::valid)
        failed |= BirthDate;
    if (mask & Height) {
        if (copy.m_nHeight < MinHeight || copy.m_nHeight > MaxHeight)
            failed |= Height;
        copy.m_nHeight = WORD(std::clamp<int>(copy.m_nHeight, MinHeight, MaxHeight));
    }
    if (mask & Weight) {
        // The negated test also catches NaN, for which both comparisons are false; std::clamp
        // would hand a NaN back unchanged.
        if (!(copy.m_dWeight >= MinWeight && copy.m_dWeight <= MaxWeight)) {
            failed |= Weight;
            copy.m_dWeight = std::isnan(copy.m_dWeight) ? MinWeight : std::clamp(copy.m_dWeight, MinWeight, MaxWeight);
        }
    }
    if (mask & Identifier)
        CutField(copy.m_strIdentifier);
    // Applied whatever the mask, so a successful call leaves the sex as 0 or 1.
    copy.m_nSex = copy.m_nSex > 0 ? 1 : 0;
    if (failed == 0)
        *this = copy;
    return failed;
}

int CPatientData::Valid() const
{
    CPatientData copy(*this);
    if (copy.Validate(AllFields) != 0)
        return 0;
    // Validate may succeed by altering its copy, for instance by putting a name into proper form,
    // so success alone is not enough. Height and weight are compared here because operator==
    // ignores them.
    return copy == *this && copy.m_nHeight == m_nHeight && copy.m_dWeight == m_dWeight;
}

// Identity of the person: the same five values that form the PatientKey index of the database.
// Height, weight, identifier and patient id do not count. The date status is compared as well, so
// that a null date does not match a valid one on its value alone.
bool CPatientData::operator==(const CPatientData& other) const
{
    return m_strLastName == other.m_strLastName && m_strFirstName == other.m_strFirstName &&
           m_strMiddleName == other.m_strMiddleName && m_dateOfBirth == other.m_dateOfBirth &&
           m_dateOfBirth.GetStatus() == other.m_dateOfBirth.GetStatus() && m_nSex == other.m_nSex;
}

// Widens the identity test by the values that may change for the same person; the patient id and
// the test information stay out of it.
int CPatientData::Differ(const CPatientData& other) const
{
    return (*this != other || m_nHeight != other.m_nHeight || m_dWeight != other.m_dWeight ||
            m_strIdentifier != other.m_strIdentifier)
               ? 1
               : 0;
}

int CPatientData::GetAgeAtDate(const COleDateTime& date) const
{
    if (date.GetStatus() != COleDateTime::valid || m_dateOfBirth.GetStatus() != COleDateTime::valid ||
        date < m_dateOfBirth)
        return -1;
    int age = date.GetYear() - m_dateOfBirth.GetYear();
    // The year difference is one too many until the birthday is reached: born 15 June 2000, on 14
    // June 2010 the result is 10 - 1 = 9, a day later 10. Someone born on 29 February turns a year
    // older on 1 March in a common year.
    if (date.GetMonth() < m_dateOfBirth.GetMonth() ||
        (date.GetMonth() == m_dateOfBirth.GetMonth() && date.GetDay() < m_dateOfBirth.GetDay()))
        --age;
    return age < 0 ? -1 : age;
}

int CPatientData::GetAge() const
{
    return GetAgeAtDate(COleDateTime::GetCurrentTime());
}

int CPatientData::GetAgeAtTest() const
{
    // Measured at the stored test date, so the result does not move with the clock as GetAge does.
    return m_pTestInfo ? GetAgeAtDate(m_pTestInfo->m_testDate) : -1;
}

CString CPatientData::GetAgeUnit(int age)
{
    if (age == 1)
        return LoadStringA(IDS_AGE_YEAR);
    // Without std::abs, the -1 of an unknown age would leave a negative remainder and fall through
    // to the "few" form.
    const int lastDigit = std::abs(age) % 10;
    const bool teen = age >= 11 && age <= 19;
    // Last digits 2 to 4 take the "few" form except in the teens: 22 gives "few", while 12, 21, 25
    // and 0 give "many". Only 1 itself reaches the singular above.
    if (teen || lastDigit == 0 || lastDigit == 1 || lastDigit >= 5)
        return LoadStringA(IDS_AGE_YEARS_MANY);
    return LoadStringA(IDS_AGE_YEARS_FEW);
}

int CPatientData::AgeWithinRange(int min, int max, bool showMessage) const
{
    const int age = GetAge();
    // Thrown before any message is shown, so callers need a valid birth date, not in the future,
    // before asking. Both bounds are inclusive, and min equal to max is allowed.
    if (min < 0 || max < 0 || max < min || age == -1)
        AfxThrowNotSupportedException();
    if (age >= min && age <= max)
        return 1;
    if (showMessage) {
        CString text;
        // A range starting at 0 has no lower limit worth telling, so its text takes only the
        // maximum.
        if (min == 0)
            text.Format(LoadStringA(IDS_AGE_UNDER), max);
        else
            text.Format(LoadStringA(IDS_AGE_GROUP), min, max);
        MessageBeep(MB_ICONEXCLAMATION);
        if (CWnd* main = AfxGetMainWnd())
            main->MessageBox(text, GetName(), MB_OK);
        else
            ShowMessageBox(text, GetName(), MB_OK);
    }
    return 0;
}

int CPatientData::New()
{
    CDlgPatientData dialog;
    if (dialog.DoModal() != IDOK)
        return 0;
    // The entered data must be copied while the dialog still exists, since the patient it returns
    // belongs to the dialog.
    TakeEntered(*dialog.GetPatient());
    return 1;
}

int CPatientData::Edit(int mask, int* result)
{
    CDlgPatientData dialog(this, mask);
    const bool ok = dialog.DoModal() == IDOK;
    // Written before the cancel return, so the caller can tell a cancel (2) from an OK without
    // changes (1), both of which may return 0.
    if (result)
        *result = ok ? 1 : 2;
    if (!ok)
        return 0;
    TakeEntered(*dialog.GetPatient());
    return dialog.IsChanged();
}

// Copies field by field instead of assigning the record, which keeps the patient id, the
// identifier, the auxiliary fields and the test information of this record.
void CPatientData::TakeEntered(const CPatientData& entered)
{
    m_strLastName = entered.m_strLastName;
    m_strFirstName = entered.m_strFirstName;
    m_strMiddleName = entered.m_strMiddleName;
    m_dateOfBirth = entered.m_dateOfBirth;
    m_nHeight = entered.m_nHeight;
    m_dWeight = entered.m_dWeight;
    m_nSex = entered.m_nSex;
}

void CPatientData::Serialize(CArchive& ar)
{
    // The order and widths here must match the reading half. The sex is an int in memory but
    // travels as a LONG, which is why loading goes through a LONG variable.
    if (ar.IsStoring()) {
        ar << m_lPatientID;
        ar << m_strLastName << m_strFirstName << m_strMiddleName;
        ar << m_dateOfBirth;
        ar << m_nHeight << m_dWeight << LONG(m_nSex);
        ar << m_strIdentifier;
        ar.WriteObject(m_pTestInfo);
        return;
    }

    const UINT schema = ar.GetObjectSchema();
    if (schema < 1 || schema > 3)
        AfxThrowArchiveException(CArchiveException::badSchema);
    // Clears what the archive may not supply, so that loading into a used record leaves no test
    // information from its former content.
    SetTestInfo(nullptr);
    m_nAux1 = m_nAux2 = 0;
    m_strAux.Empty();

    LONG sex = 0;
    ar >> m_lPatientID;
    ar >> m_strLastName >> m_strFirstName >> m_strMiddleName;
    ar >> m_dateOfBirth;
    ar >> m_nHeight >> m_dWeight >> sex;
    m_nSex = sex == 1 ? 1 : 0;
    ar >> m_strIdentifier;
    if (schema == 1) {
        // The oldest records kept the test kind and date loose.
        COleDateTime testDate;
        CString testKind;
        ar >> testDate >> testKind;
        // Either value is enough to create the test information; with no valid date and an empty
        // kind the record stays without one.
        if (testDate.GetStatus() == COleDateTime::valid || !testKind.IsEmpty()) {
            // The unique_ptr holds the object until it is filled, so an exception while copying
            // the kind does not leak it.
            auto info = std::make_unique<CTestInfo>();
            info->m_strTestKind = testKind;
            info->m_testDate = testDate;
            SetTestInfo(info.release());
        }
        return;
    }
    SetTestInfo(static_cast<CTestInfo*>(ar.ReadOwnedObject(RUNTIME_CLASS(CTestInfo))));
}

CPatientData* ExtractPatientFromFile(const char* path, int showErrors, int needTestInfo, int attempts)
{
    // A null path returns silently, even when showErrors is set.
    if (!path)
        return nullptr;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareExclusive | CFile::typeBinary, &error)) {
        if (showErrors) {
            char text[512];
            error.GetErrorMessage(text, sizeof text);
            MsgBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        return nullptr;
    }

    std::unique_ptr<CPatientData> patient;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        // At least one and at most two reads: 0 attempts become 1, and 5 become 2.
        const int tries = std::clamp(attempts, 1, 2);
        // A read that throws or yields nothing uses up one attempt, and the next goes on from
        // where the archive then stands. The first patient found ends the loop.
        for (int i = 0; i < tries && !patient; ++i) {
            try {
                patient.reset(static_cast<CPatientData*>(ar.ReadOwnedObject(RUNTIME_CLASS(CPatientData))));
            } catch (CException* e) {
                e->Delete();
            }
        }
        // Ends the use of the archive before the file below it is closed; the archive itself goes
        // at the end of this block.
        ar.Abort();
    } catch (CException* e) {
        e->Delete();
    }
    file.Close();

    if (patient) {
        if (!needTestInfo)
            patient->SetTestInfo(nullptr);
        else if (!patient->GetTestInfo())
            patient.reset();
    }
    if (!patient && showErrors)
        MsgBox(AFX_IDP_FAILED_INVALID_FORMAT, MB_OK | MB_ICONEXCLAMATION);
    return patient.release();
}
