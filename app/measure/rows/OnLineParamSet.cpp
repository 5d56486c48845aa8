/*
 * Owns one descriptor per catalogue parameter and converts the selection between descriptor flags,
 * a string of '0' and '1', and a byte array. The index list is separate from those flags: it is
 * filled on construction and selecting does not change it. The configuration string is kept as
 * given until GetConfigString filters it against the descriptors' names.
 */
#include "measure/rows/OnLineParamSet.h"

#include "utilities/StringList.h"

#include <algorithm>
#include <array>

namespace {

// Parameters that need the gas analyser, or that only a service user wants, are left out of the
// default choice.
constexpr std::array<int, 7> NotDefaultWithGas = {24, 25, 26, 32, 37, 38, 39};
constexpr std::array<int, 29> DefaultWithoutGas = {0,  1,  2,  3,  4,  6,  8,  9,  10, 11, 12, 13, 19, 28, 29,
                                                   34, 35, 36, 40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 53};

template <size_t N>
bool Contains(const std::array<int, N>& list, int index)
{
    return std::find(list.begin(), list.end(), index) != list.end();
}

} // namespace

// The two lists work in opposite directions: with gas the list names what is excluded, without gas
// what is included. Index 5 is in neither, so it is a default with gas and not without; a new
// catalogue index would behave the same until it is listed.
BOOL IsOnLineParamDefault(int index, BOOL bWithoutGas)
{
    if (index < 0 || index >= ONLINE_PARAM_COUNT)
        return FALSE;
    return bWithoutGas ? Contains(DefaultWithoutGas, index) : !Contains(NotDefaultWithGas, index);
}

void PadSelectionString(CString& selection)
{
    while (selection.GetLength() < ONLINE_PARAM_COUNT)
        selection += '0';
}

COnLineParamSet::COnLineParamSet(BOOL bWithoutGas)
{
    Init(bWithoutGas);
}

// The destructor deletes the descriptors, so each set needs its own copies; sharing the pointers
// would delete them twice.
COnLineParamSet::COnLineParamSet(const COnLineParamSet& other)
{
    for (int i = 0; i < other.m_nCount; ++i) {
        m_params.Add(new COnLineParam(*other.m_params[i]));
        m_indexes.Add(BYTE(i));
    }
    m_nCount = m_params.GetSize();
}

COnLineParamSet::~COnLineParamSet()
{
    for (int i = 0; i < m_params.GetSize(); ++i)
        delete m_params[i];
}

// Every parameter gets a descriptor, but only the defaults enter the index list: 47 of 54 with
// gas, 29 without. The descriptors' selected flags stay 0.
void COnLineParamSet::Init(BOOL bWithoutGas)
{
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
        m_params.Add(new COnLineParam(i));
        if (IsOnLineParamDefault(i, bWithoutGas))
            m_indexes.Add(BYTE(i));
    }
    m_nCount = m_params.GetSize();
}

CString COnLineParamSet::GetParamName(int i) const
{
    return m_params[i]->GetName();
}

CString COnLineParamSet::GetUnit(int i) const
{
    return m_params[i]->GetUnit();
}

// The string is taken by value, so the padding does not reach the caller's copy. Padding also
// keeps selection[i] within the string: "101" selects parameters 0 and 2 and clears the rest, and
// characters past the last parameter are ignored.
void COnLineParamSet::SetSelectionString(CString selection)
{
    PadSelectionString(selection);
    for (int i = 0; i < m_nCount; ++i)
        m_params[i]->SetSelected(selection[i] == '1');
}

CString COnLineParamSet::GetSelectionString() const
{
    CString selection;
    for (int i = 0; i < m_nCount; ++i)
        selection += m_params[i]->IsSelected() ? '1' : '0';
    return selection;
}

int COnLineParamSet::GetSelection(CByteArray& flags) const
{
    flags.RemoveAll();
    for (int i = 0; i < m_nCount; ++i)
        flags.Add(BYTE(m_params[i]->IsSelected()));
    return flags.GetSize();
}

void COnLineParamSet::SetSelection(const CByteArray& flags)
{
    for (int i = 0; i < m_nCount; ++i)
        m_params[i]->SetSelected(i < flags.GetSize() ? flags[i] : 0);
}

void COnLineParamSet::ClearSelection()
{
    for (int i = 0; i < m_nCount; ++i)
        m_params[i]->SetSelected(0);
}

int COnLineParamSet::GetNames(CStringArray& names) const
{
    names.RemoveAll();
    for (int i = 0; i < m_nCount; ++i)
        names.Add(m_params[i]->GetName());
    return names.GetSize();
}

int COnLineParamSet::FindName(const CString& name) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_params[i]->GetName() == name)
            return i;
    }
    return -1;
}

// Line feeds separate the items and do not end the list, so the last one is cut off: names A and B
// give "A\n0\nB\n0".
CString COnLineParamSet::JoinNames() const
{
    CString joined;
    for (int i = 0; i < m_nCount; ++i)
        joined += m_params[i]->GetName() + "\n0\n";
    return joined.Left(joined.GetLength() - 1);
}

CString COnLineParamSet::GetConfigString()
{
    if (m_strConfig.IsEmpty())
        return JoinNames();

    // A pair that names no parameter (a column of another interface language, a parameter of an
    // older catalogue) is dropped alone, so that the rest of the user's arrangement survives. The
    // list is walked once, item by item: a long stored string costs its length, not its square.
    CString result;
    // Counts the pairs kept and ends the walk at m_nCount of them, however long the stored string
    // is.
    int kept = 0;
    int start = 0;
    while (kept < m_nCount) {
        const int nameEnd = m_strConfig.Find('\n', start);
        if (nameEnd < 0)
            break; // a name without its check mark ends the list
        const int markEnd = m_strConfig.Find('\n', nameEnd + 1);
        // The last check mark has no line feed after it, so it runs to the end of the string. In
        // "A\n0" the name ends at 1, next is 3, and the whole pair is kept.
        const int next = markEnd < 0 ? m_strConfig.GetLength() : markEnd;
        if (FindName(m_strConfig.Mid(start, nameEnd - start)) >= 0) {
            result += m_strConfig.Mid(start, next - start) + "\n";
            ++kept;
        }
        if (markEnd < 0)
            break;
        start = markEnd + 1;
    }
    if (!result.IsEmpty())
        result = result.Left(result.GetLength() - 1);
    m_strConfig = result;
    return result;
}
