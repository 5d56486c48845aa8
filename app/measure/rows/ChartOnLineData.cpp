/*
 * Frees the samples the array owns and archives them, followed from schema 2 on by the two range
 * lists.
 */
#include "measure/rows/ChartOnLineData.h"

#include "measure/rows/OwnedObjects.h"

IMPLEMENT_SERIAL(CChartOnLineData, CObArray, VERSIONABLE_SCHEMA | CChartOnLineData::SchemaCurrent)

CChartOnLineData::~CChartOnLineData()
{
    DeleteAll();
}

void CChartOnLineData::DeleteAll()
{
    DeleteOwnedObjects(*this);
}

void CChartOnLineData::Serialize(CArchive& ar)
{
    UINT schema = SchemaCurrent;
    if (ar.IsLoading()) {
        schema = ar.GetObjectSchema();
        if (schema != 1 && schema != 2)
            AfxThrowArchiveException(CArchiveException::badSchema);
        // A schema 1 archive brings no ranges, so those already held must not stay beside the
        // newly read samples.
        m_breathRanges.RemoveAll();
        m_otherRanges.RemoveAll();
    }
    SerializeOwnedObjects(ar, *this, RUNTIME_CLASS(COnLineSample));
    // The first archives held the samples alone.
    if (schema >= 2) {
        m_breathRanges.Serialize(ar);
        m_otherRanges.Serialize(ar);
    }
}
