/*
 * Holds one phase as a name, three doubles and four integers, and archives them field by field.
 */
#include "DtbIspaPhase.h"

IMPLEMENT_SERIAL(CDtbIspaPhase, CObject, 0)

CDtbIspaPhase::CDtbIspaPhase() = default;

// The integers are 32-bit in the archive; wider values are cut to that width.
CDtbIspaPhase::CDtbIspaPhase(const char* name, double value1, double value2, double value3, long number1,
                             long number2, long number3, long number4)
    : m_strName(name), m_dValues{value1, value2, value3},
      m_lValues{LONG(number1), LONG(number2), LONG(number3), LONG(number4)}
{
}

CDtbIspaPhase::~CDtbIspaPhase() = default;

void CDtbIspaPhase::Serialize(CArchive& ar)
{
    // Both branches keep the same order and no counts are written, so resizing an array or
    // reordering fields would make existing archives unreadable.
    if (ar.IsStoring()) {
        ar << m_strName;
        for (double v : m_dValues)
            ar << v;
        for (LONG v : m_lValues)
            ar << v;
    } else {
        ar >> m_strName;
        for (double& v : m_dValues)
            ar >> v;
        for (LONG& v : m_lValues)
            ar >> v;
    }
}
