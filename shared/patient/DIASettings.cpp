/*
 * Stores and loads the sort kind as a single WORD, refusing on load an object whose schema is not
 * 1.
 */
#include "patient/DIASettings.h"

#include "core/Archive.h"
#include "core/Exceptions.h"

IMPLEMENT_SERIAL(CDIASettings, CObject, VERSIONABLE_SCHEMA | 1)

void CDIASettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nSortKind;
        return;
    }
    if (ar.GetObjectSchema() != 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    ar >> m_nSortKind;
}
