/*
 * Ties the check elements, which can stand in any order, to the fixed order of the template's
 * parameters. Each element carries its template index, and RebuildActive turns the ticked elements
 * into a list of such indexes. That list is a snapshot, renewed by the constructor and by
 * SetConfig.
 */
#include "parameters/ParamCheckArray.h"

#include "parameters/TemplateParam.h"

IMPLEMENT_DYNAMIC(CParamCheckArray, CCheckArray)

namespace {

// A check element that knows which template parameter it stands for.
class CParamCheckElement : public CCheckElementLpsz {
public:
    CParamCheckElement(const char* name, int index) : CCheckElementLpsz(name), m_nIndex(index) {}
    int GetIndex() const { return m_nIndex; }

private:
    int m_nIndex;
};

} // namespace

CParamCheckArray::CParamCheckArray(const CTemplateParam* const* params, int count) : m_params(params), m_nParams(count)
{
    for (int i = 0; i < count; ++i) {
        auto* element = new CParamCheckElement(params[i]->GetName(), i);
        element->SetActive(TRUE);
        Add(element);
    }
    RebuildActive();
}

// Exact names and keys of all parameters are tried before the comma spelling, so a key "x1.5" is
// found as "x1,5" only when nothing matches directly.
int CParamCheckArray::FindParam(const CString& name) const
{
    for (int i = 0; i < m_nParams; ++i)
        if (name == m_params[i]->GetName() || name == m_params[i]->GetKey())
            return i;
    // Written under a comma locale by a program that stored display names.
    for (int i = 0; i < m_nParams; ++i) {
        CString comma = m_params[i]->GetKey();
        comma.Replace('.', ',');
        if (name == comma)
            return i;
    }
    return -1;
}

void CParamCheckArray::SetConfig(const char* text)
{
    std::vector<CString> items = SplitConfig(text);
    // Names stand at the even positions, hence the step of two. They become display names because
    // the elements carry those; an unknown name is passed on unchanged.
    for (size_t k = 0; k < items.size(); k += 2) {
        int i = FindParam(items[k]);
        if (i >= 0)
            items[k] = m_params[i]->GetName();
    }
    ApplyConfig(items);
    RebuildActive();
}

int CParamCheckArray::IndexOf(int i) const
{
    // The cast relies on the constructor's adding nothing but CParamCheckElement objects.
    return static_cast<const CParamCheckElement*>(Get(i))->GetIndex();
}

const char* CParamCheckArray::GetStoredName(int i) const
{
    return m_params[IndexOf(i)]->GetKey();
}

void CParamCheckArray::RebuildActive()
{
    m_active.RemoveAll();
    for (int i = 0; i < GetSize(); ++i)
        if (IsActive(i))
            m_active.Add(DWORD(IndexOf(i)));
}
