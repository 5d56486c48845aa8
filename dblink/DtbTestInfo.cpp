/*
 * Writes and reads a test's information as one flat run of values, with a loop for each array.
 * Both branches have to change together.
 */
#include "DtbTestInfo.h"

#include "DtbRecord.h"

IMPLEMENT_SERIAL(CDtbTestInfo, CObject, 1)

CDtbTestInfo::CDtbTestInfo()
{
    DtbRecord::SetNull(m_dtDate);
}

CDtbTestInfo::~CDtbTestInfo() = default;

void CDtbTestInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wTemperature << m_wPressure << m_wHumidity << m_dtDate;
        // No element counts are written: the array sizes in the class are part of the layout, and
        // resizing one shifts everything after it.
        for (double v : m_dValues)
            ar << v;
        for (DWORD v : m_dwValues)
            ar << v;
        for (const CString& s : m_strTexts)
            ar << s;
        for (double v : m_dMoreValues)
            ar << v;
        for (WORD v : m_wValues)
            ar << v;
        // The first two values take four bytes each and the last two take two each, so a swap
        // within a pair would keep the length and load wrong values unnoticed.
        ar << m_dwValue << m_fSpiroValue << m_wGas << m_wBicycle;
    } else {
        ar >> m_wTemperature >> m_wPressure >> m_wHumidity >> m_dtDate;
        for (double& v : m_dValues)
            ar >> v;
        for (DWORD& v : m_dwValues)
            ar >> v;
        for (CString& s : m_strTexts)
            ar >> s;
        for (double& v : m_dMoreValues)
            ar >> v;
        for (WORD& v : m_wValues)
            ar >> v;
        ar >> m_dwValue >> m_fSpiroValue >> m_wGas >> m_wBicycle;
    }
}
