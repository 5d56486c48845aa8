/*
 * Archives a marker as name, comment and time in that order; loading refuses any other schema
 * before a member is read.
 */
#include "measure/rows/Marker.h"

#include "core/Archive.h"

IMPLEMENT_SERIAL(CMarker, CObject, VERSIONABLE_SCHEMA | CMarker::SchemaCurrent)

void CMarker::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName << m_strComment << m_time;
        return;
    }
    if (ar.GetObjectSchema() != SchemaCurrent)
        AfxThrowArchiveException(CArchiveException::badSchema);
    ar >> m_strName >> m_strComment >> m_time;
}
