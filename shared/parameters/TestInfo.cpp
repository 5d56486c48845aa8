/*
 * Keeps a test's kind, date and text, an optional nested record, and numbered extra values. An
 * extra value is one string, its name and text parted by a tab; the number decides both name and
 * type. Setters and getters meet in Set and Get, which refuse a number whose range does not fit
 * the type.
 */
#include "parameters/TestInfo.h"

#include "core/Archive.h"
#include "core/Exceptions.h"
#include "utilities/Numbers.h"
#include "utilities/StringList.h"

#include <cstdlib>

IMPLEMENT_SERIAL(CTestInfo, CObject, VERSIONABLE_SCHEMA | 6)

namespace {

// Must equal the schema in IMPLEMENT_SERIAL, or records just written would be refused or misread.
constexpr UINT CurrentSchema = 6;

} // namespace

CTestInfo::CTestInfo()
{
    m_testDate.SetStatus(COleDateTime::null);
}

CTestInfo::CTestInfo(const CTestInfo& src) : CObject()
{
    *this = src;
}

CTestInfo::~CTestInfo() = default;

CTestInfo& CTestInfo::operator=(const CTestInfo& src)
{
    if (&src == this)
        return *this;
    m_strTestKind = src.m_strTestKind;
    m_testDate = src.m_testDate;
    m_strText = src.m_strText;
    m_values.Copy(src.m_values);
    // The nested record is copied in depth, through the copy constructor and back here. The new
    // copy is complete before reset deletes the old one.
    m_pNested.reset(src.m_pNested ? new CTestInfo(*src.m_pNested) : nullptr);
    return *this;
}

// A new parameter needs a name here and a number within the range GetParamType gives its type.
int CTestInfo::GetParamName(int n, CString& name)
{
    switch (n) {
    case 1:
        name = "TIP_N_NO_ERS";
        return TRUE;
    case 2:
        name = "SPIRO_PLOT";
        return TRUE;
    case 3:
        name = "SPIRO_BODY_PLOT";
        return TRUE;
    default:
        return FALSE;
    }
}

int CTestInfo::GetParamType(int n)
{
    if (n >= 1 && n <= 100)
        return TypeInt;
    if (n >= 101 && n <= 200)
        return TypeDouble;
    if (n >= 201 && n <= 300)
        return TypeString;
    return -1;
}

// TRUE means that the number is known, not that a value was stored.
int CTestInfo::RemoveParam(int n)
{
    CString name;
    if (!GetParamName(n, name))
        return FALSE;
    for (int i = m_values.GetSize() - 1; i >= 0; --i)
        if (GetListItemTab(m_values[i], 0) == name)
            m_values.RemoveAt(i);
    return TRUE;
}

int CTestInfo::Set(int n, int type, const CString& text)
{
    CString name;
    if (GetParamType(n) != type || !GetParamName(n, name))
        return FALSE;
    // Removing the old entry first keeps one entry per name. SetValue(2, 1) thus leaves a single
    // "SPIRO_PLOT\t1".
    RemoveParam(n);
    m_values.Add(name + "\t" + text);
    return TRUE;
}

// On failure text is untouched, so the getters leave the caller's variable as it was.
bool CTestInfo::Get(int n, int type, CString& text) const
{
    CString name;
    if (GetParamType(n) != type || !GetParamName(n, name))
        return false;
    for (int i = 0; i < m_values.GetSize(); ++i) {
        if (GetListItemTab(m_values[i], 0) == name) {
            text = GetListItemTab(m_values[i], 1);
            return true;
        }
    }
    return false;
}

int CTestInfo::SetValue(int n, int v)
{
    CString text;
    text.Format("%d", v);
    return Set(n, TypeInt, text);
}

int CTestInfo::SetValue(int n, double v)
{
    CString text;
    // Six decimals are kept: 0.1234567 is stored as 0.123457.
    text.Format("%f", v);
    return Set(n, TypeDouble, text);
}

int CTestInfo::SetValue(int n, CString v)
{
    return Set(n, TypeString, v);
}

int CTestInfo::GetIntValue(int n, int& v) const
{
    CString text;
    if (!Get(n, TypeInt, text))
        return FALSE;
    v = std::atoi(text);
    return TRUE;
}

int CTestInfo::GetDoubleValue(int n, double& v) const
{
    CString text;
    if (!Get(n, TypeDouble, text))
        return FALSE;
    v = std::atof(text);
    return TRUE;
}

int CTestInfo::GetStringValue(int n, CString& v) const
{
    return Get(n, TypeString, v) ? TRUE : FALSE;
}

void CTestInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strTestKind << m_testDate << m_strText;
        ar.WriteObject(m_pNested.get());
        m_values.Serialize(ar);
        return;
    }

    // Asked for before the nested record is read, as that one brings its own schema.
    const UINT schema = ar.GetObjectSchema();
    if (schema < 1 || schema > CurrentSchema)
        AfxThrowArchiveException(CArchiveException::badSchema);
    // Older schemas lack some of these members, so they are cleared lest earlier content survive
    // the load.
    m_pNested.reset();
    m_values.RemoveAll();
    m_strText.Empty();

    ar >> m_strTestKind >> m_testDate;
    // The reads follow each schema's layout: schema 3 holds kind, date, a second date, text and
    // three words, while schema 4 holds only kind, date and text. Skipped fields must still be
    // read to keep the archive in step.
    if (schema == 3) {
        COleDateTime skipped;
        ar >> skipped;
    }
    if (schema >= 2)
        ar >> m_strText;
    if (schema <= 3) {
        WORD skipped = 0;
        ar >> skipped >> skipped >> skipped;
    }
    if (schema >= 5)
        m_pNested.reset(static_cast<CTestInfo*>(ar.ReadOwnedObject(RUNTIME_CLASS(CTestInfo))));
    if (schema >= 6)
        m_values.Serialize(ar);
}
