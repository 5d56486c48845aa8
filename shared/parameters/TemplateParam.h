// One parameter of a test template: the name shown to the user (with the user's decimal separator),
// its unit, and its key, the name exactly as the template string spells it, under which parameter
// records are archived whatever the user's locale.
#pragma once

#include "core/String.h"

class CTemplateParam {
public:
    CTemplateParam(const CString& key, const CString& unit);
    virtual ~CTemplateParam() = default;

    const CString& GetName() const { return m_strName; }
    const CString& GetUnit() const { return m_strUnit; }
    const CString& GetKey() const { return m_strKey; }

private:
    CString m_strName;
    CString m_strUnit;
    CString m_strKey;
};
