#include "parameters/TemplateParam.h"

#include "parameters/UtilityStandIns.h"

CTemplateParam::CTemplateParam(const CString& key, const CString& unit)
    : m_strName(key), m_strUnit(unit), m_strKey(key)
{
    StandIn::LocaleNumber(m_strName);
}
