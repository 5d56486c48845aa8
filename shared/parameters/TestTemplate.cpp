/*
 * Parses one newline-separated string resource into a test description and keeps the user's choice
 * of shown parameters beside it. The constructor does the whole parse and throws at the first
 * malformed item, so a template that exists is complete and the accessors merely read it. The
 * choice object works on pointers to the parsed parameters, loads its stored text during
 * construction and writes it back from the destructor.
 */
#include "parameters/TestTemplate.h"

#include "../../resources/Tolmar/resource.h"
#include "controls/ConfigureDlg.h"
#include "core/Exceptions.h"
#include "parameters/Param.h"
#include "parameters/ParamCheckArray.h"
#include "parameters/ParamPred.h"
#include "parameters/TemplateParam.h"
#include "utilities/Numbers.h"
#include "utilities/StringList.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CTestTemplate, CObject)

const char* const PARAM_CHOICE_SECTION = "Settings\\Params";

namespace {

// The count item: decimal digits only, so that "12abc" or "-1" is not taken for a count.
int ParseCount(const CString& text)
{
    // Six digits at most keep the result, 999999 or less, well inside an int; an empty item is
    // refused rather than read as 0.
    if (text.IsEmpty() || text.GetLength() > 6)
        AfxThrowNotSupportedException();
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            AfxThrowNotSupportedException();
    return std::atoi(text);
}

} // namespace

CTestTemplate::CTestTemplate(const char* testId, UINT stringId) : m_pszTestID(testId), m_nStringID(stringId)
{
    CString text;
    if (!text.LoadString(stringId) || text.IsEmpty())
        AfxThrowNotSupportedException();

    m_strName = GetListItem(text, 0);
    m_strFullName = GetListItem(text, 1);
    m_strShortName = GetListItem(text, 2);
    const int count = ParseCount(GetListItem(text, 3));

    // Name and unit alternate from item 4 on: with a count of 2 the names are items 4 and 6, the
    // units 5 and 7.
    for (int i = 0; i < count; ++i) {
        CString name = GetListItem(text, 4 + 2 * i);
        CString unit = GetListItem(text, 5 + 2 * i);
        if (name.IsEmpty() || unit.IsEmpty())
            AfxThrowNotSupportedException(); // the members free what was made
        BYTE type = 0;
        // "_1_L" gives type 1 and unit "L"; "_1_" is too short, so it stays the unit as it is,
        // with type 0.
        if (unit.GetLength() >= 4 && unit[0] == '_' && unit[1] >= '0' && unit[1] <= '9') {
            type = BYTE(unit[1] - '0');
            unit = unit.Mid(3);
        }
        m_params.push_back(std::make_unique<CTemplateParam>(name, unit));
        // The raw pointer stays good when m_params grows, because growth moves the owning pointers
        // and not the parameters.
        m_paramViews.push_back(m_params.back().get());
        m_types.Add(type);
    }

    // Comes after the loop, since a further push_back could move the array whose address is passed
    // here.
    m_pChoice = std::make_unique<CParamCheckArray>(m_paramViews.data(), count);
    // The dollar separator applies just while the stored text is read; afterwards the
    // configuration text is newline-separated.
    m_pChoice->SetSeparator(CCheckArray::SeparatorDollar);
    m_pChoice->SetRegKey(PARAM_CHOICE_SECTION, testId, 0);
    m_pChoice->SerialConfig(TRUE);
    m_pChoice->SetSeparator(CCheckArray::SeparatorNewLine);
    m_pChoice->SaveCurrentConfigAsDefault();
}

CTestTemplate::~CTestTemplate()
{
    StoreChoice();
}

// Uses the same dollar format as the load in the constructor, then returns to newlines for later
// callers of GetParamsConfig.
void CTestTemplate::StoreChoice()
{
    m_pChoice->SetSeparator(CCheckArray::SeparatorDollar);
    m_pChoice->SerialConfig(FALSE);
    m_pChoice->SetSeparator(CCheckArray::SeparatorNewLine);
}

const char* CTestTemplate::GetFullTestName() const
{
    // Both operands are members, so the returned pointer refers to text inside the template and
    // not to a temporary.
    return m_strFullName.IsEmpty() ? m_strName : m_strFullName;
}

const char* CTestTemplate::GetShortTestName() const
{
    return m_strShortName.IsEmpty() ? m_strName : m_strShortName;
}

const char* CTestTemplate::GetParamName(int i) const
{
    return m_params[size_t(i)]->GetName();
}

const char* CTestTemplate::GetParamUnit(int i) const
{
    return m_params[size_t(i)]->GetUnit();
}

const char* CTestTemplate::GetParamRef(int i) const
{
    return m_params[size_t(i)]->GetKey();
}

int CTestTemplate::GetParamIndex(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i]->GetName() == name)
            return int(i);
    return -1;
}

CParam* CTestTemplate::CreateParam(bool bPred)
{
    if (!m_pszTestID)
        return nullptr;
    try {
        if (bPred)
            return new CParamPred(this);
        // A not-supported exception becomes null here; other exceptions pass on to the caller.
        return new CParam(this);
    } catch (CNotSupportedException* e) {
        e->Delete();
        return nullptr;
    }
}

int CTestTemplate::ConfigureParams()
{
    const int flags = CConfigureDlg::AllowDrag | CConfigureDlg::ShowSort | CConfigureDlg::ShowReset;
    return m_pChoice->Configure(flags, IDS_CONFIGURE_PARAMS, nullptr);
}

void CTestTemplate::ConfigureParams(const char* config)
{
    m_pChoice->SetConfig(config);
}

void CTestTemplate::RestoreDefaultParams()
{
    // The local copy keeps the text independent of the object that SetConfig is about to change.
    CString config = m_pChoice->GetDefaultConfig();
    m_pChoice->SetConfig(config);
}

const char* CTestTemplate::GetParamsConfig()
{
    return m_pChoice->GetConfig();
}

int CTestTemplate::GetActiveParamCount() const
{
    return m_pChoice->GetActiveCount();
}

int CTestTemplate::GetActiveParamIndex(int k) const
{
    return m_pChoice->GetActiveIndex(k);
}
