/*
 * Keeps one name with its double and archives the pair, reading in the order it was written.
 */
#include "DtbParam.h"

IMPLEMENT_SERIAL(CDtbParam, CObject, 0)

CDtbParam::CDtbParam() = default;

CDtbParam::CDtbParam(const char* name, double value) : m_strName(name), m_dValue(value) {}

CDtbParam::~CDtbParam() = default;

void CDtbParam::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strName << m_dValue;
    else
        ar >> m_strName >> m_dValue;
}
