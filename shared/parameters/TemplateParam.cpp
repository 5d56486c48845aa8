/*
 * Derives the display name from the key, which itself stays unchanged.
 */
#include "parameters/TemplateParam.h"

#include "utilities/Numbers.h"
#include "utilities/StringList.h"

CTemplateParam::CTemplateParam(const CString& key, const CString& unit)
    : m_strName(key), m_strUnit(unit), m_strKey(key)
{
    LocaleNumber(m_strName);
}
