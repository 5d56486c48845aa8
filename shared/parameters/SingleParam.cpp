/*
 * Keeps a value with its name and time, and checks it when it is read from an archive.
 */
#include "parameters/SingleParam.h"

#include "core/Archive.h"

#include <cmath>

IMPLEMENT_SERIAL(CSingleParam, CObject, 1)

CSingleParam::CSingleParam()
{
    m_time.SetStatus(COleDateTime::null);
}

CSingleParam::CSingleParam(CString name, double value, COleDateTime time)
    : m_strName(name), m_dValue(value), m_time(time)
{
}

CSingleParam::CSingleParam(const CSingleParam& src)
    : CObject(), m_strName(src.m_strName), m_dValue(src.m_dValue), m_time(src.m_time)
{
}

// Both branches must keep the order name, value, time. The check comes after the members are
// overwritten, so an object whose load threw holds the rejected value.
void CSingleParam::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strName << m_dValue << m_time;
    else {
        ar >> m_strName >> m_dValue >> m_time;
        // A measured value is a number: infinity or NaN is a damaged record.
        if (!std::isfinite(m_dValue))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
}
