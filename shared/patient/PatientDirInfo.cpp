/*
 * Keeps one entry of the patient index and gives it an ordering and a stored form. Compare picks
 * the field by sort kind and passes texts to CollateNames. Serialize writes the current layout but
 * also reads the older one, filling in the flag that layout lacks.
 */
#include "patient/PatientDirInfo.h"

#include "core/Archive.h"
#include "core/Exceptions.h"

IMPLEMENT_SERIAL(CPatientDirInfo, CObject, VERSIONABLE_SCHEMA | 2)

namespace {
// Names in the order a reader expects: letters alike whatever their case, then by their bytes.
int CollateNames(const CString& a, const CString& b)
{
    // Case decides only between names otherwise alike: "anna" and "Anna" tie at first, then "Anna"
    // comes first because 'A' (65) is below 'a' (97). The result is 0 only for identical texts, so
    // the order does not depend on the input order.
    const int noCase = a.CompareNoCase(b);
    return noCase != 0 ? noCase : a.Compare(b);
}
} // namespace

CPatientDirInfo::CPatientDirInfo()
{
    m_dateOfBirth.SetStatus(COleDateTime::null);
}

CPatientDirInfo::CPatientDirInfo(const char* folder, const char* firstName, const char* lastName,
                                 const COleDateTime* birthDate, int hasAppTests)
    : m_strFolder(folder), m_strFirstName(firstName), m_strLastName(lastName), m_nHasAppTests(hasAppTests)
{
    if (birthDate)
        m_dateOfBirth = *birthDate;
    else
        m_dateOfBirth.SetStatus(COleDateTime::null);
}

int CPatientDirInfo::Compare(const CPatientDirInfo* other, short kind) const
{
    switch (kind) {
    case ByFolder:
    case ByFolderName:
        return CollateNames(m_strFolder, other->m_strFolder);
    case ByFirstName:
        return CollateNames(m_strFirstName, other->m_strFirstName);
    case ByLastName:
        return CollateNames(m_strLastName, other->m_strLastName);
    case ByBirthDate:
        // The status takes part in equality, so a null date does not tie with a valid one of the
        // same value.
        if (m_dateOfBirth == other->m_dateOfBirth && m_dateOfBirth.GetStatus() == other->m_dateOfBirth.GetStatus())
            return 0;
        return m_dateOfBirth < other->m_dateOfBirth ? -1 : 1;
    default:
        return 0;
    }
}

void CPatientDirInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strFolder << m_strFirstName << m_strLastName << m_dateOfBirth;
        ar << SHORT(m_nShown) << SHORT(m_nHasAppTests);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    if (schema < 1 || schema > 2)
        AfxThrowArchiveException(CArchiveException::badSchema);
    SHORT shown = 0;
    // Schema 1 entries carry no such flag and keep this default of 1.
    SHORT hasAppTests = 1;
    // Both flags are stored as 16 bits, so they are read into SHORT variables; reading straight
    // into the int members would not match that width.
    ar >> m_strFolder >> m_strFirstName >> m_strLastName >> m_dateOfBirth >> shown;
    if (schema >= 2)
        ar >> hasAppTests;
    m_nShown = shown;
    m_nHasAppTests = hasAppTests;
}
