/*
 * Gives the two element kinds their constructors, both of which pass the name through one check
 * before storing it.
 */
#include "controls/CheckElement.h"

#include "core/Exceptions.h"

IMPLEMENT_DYNAMIC(CCheckElement, CObject)
IMPLEMENT_DYNAMIC(CCheckElementStr, CCheckElement)
IMPLEMENT_DYNAMIC(CCheckElementLpsz, CCheckElement)

namespace {

const char* RequireName(const char* name)
{
    // The null test comes first, so a null pointer is not dereferenced.
    if (!name || !*name)
        AfxThrowNotSupportedException();
    return name;
}

} // namespace

CCheckElementStr::CCheckElementStr(const char* name, const char* shortName)
    : m_strName(RequireName(name)), m_strShort(shortName)
{
}

CCheckElementLpsz::CCheckElementLpsz(const char* name) : m_pszName(RequireName(name)) {}
