/*
 * Holds a record's values in a vector whose size comes from a template or from a plain count, with
 * every place absent until it is set. Bind joins a record to its template, and FindTestTemplate
 * supplies that template from the application's map. A bound record is archived as key and value
 * pairs, so its values find their places again by key when the template's order changes; an
 * unbound one is archived as a bare array. Each record owns the one behind it, but the chain is
 * not archived, and loading destroys it.
 */
#include "parameters/Param.h"

#include "core/Archive.h"
#include "core/Exceptions.h"
#include "core/Map.h"
#include "framework/KelmApp.h"
#include "parameters/ParamPred.h"
#include "parameters/TestTemplate.h"
#include "parameters/TestTemplateMap.h"
#include "utilities/Numbers.h"
#include "utilities/StringList.h"

#include <bit>

IMPLEMENT_SERIAL(CParam, CObject, VERSIONABLE_SCHEMA | 4)

namespace {

constexpr UINT CurrentSchema = 4;

// Values of a bound record as they travel: parameter key to value, in no defined order.
using CKeyValueMap = CMap<CString, LPCTSTR, double, double>;

// The template that an archived test id names: an id without one is a broken archive.
CTestTemplate* ArchivedTemplate(const CString& testId)
{
    CTestTemplate* pTemplate = FindTestTemplate(testId);
    if (!pTemplate)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return pTemplate;
}

} // namespace

CTestTemplate* FindTestTemplate(const char* testId)
{
    CKelmApp* app = KelmGetApp();
    CTestTemplateMap* map = app ? app->GetTestTemplateMap() : nullptr;
    if (!map)
        AfxThrowNotSupportedException();
    return map->Get(testId);
}

bool CParam::IsAbsent(double v)
{
    // Comparing bits lets a NaN count as a present value and keeps every double but the marker
    // itself usable.
    return std::bit_cast<ULONGLONG>(v) == std::bit_cast<ULONGLONG>(Absent());
}

CParam::CParam(int n)
{
    GetBuffer(n);
}

CParam::CParam(const char* testId)
{
    Create(testId);
}

CParam::CParam(CTestTemplate* pTemplate)
{
    if (!pTemplate)
        AfxThrowNotSupportedException();
    Bind(pTemplate);
}

CParam::CParam(const CParam& src, bool bCopyValues) : CObject()
{
    m_pszTestID = src.m_pszTestID; // the same template, so the same size
    GetBuffer(src.GetSize());
    if (bCopyValues) {
        m_values = src.m_values;
        m_bValid = src.m_bValid;
        m_nPrecision = src.m_nPrecision;
        m_dwStatus = src.m_dwStatus;
    }
}

CParam::~CParam()
{
    // Iteratively, so that a long chain does not recurse deeply.
    CParam* next = m_pNext;
    while (next) {
        CParam* after = next->m_pNext;
        // Unlinked first, so that the destructor of this record finds no chain to destroy.
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}

void CParam::SetNext(CParam* pNext)
{
    // Without this test, setting the same record again would delete it and keep a dangling
    // pointer. For the same reason pNext must not be a later record of the old chain, which is
    // destroyed as a whole.
    if (pNext == m_pNext)
        return;
    delete m_pNext;
    m_pNext = pNext;
}

void CParam::Init()
{
    SetNext(nullptr);
    m_values.clear();
    m_bValid = false;
    m_nPrecision = 0;
    m_pszTestID = nullptr;
    m_dwStatus = 0;
}

void CParam::Create(const char* testId)
{
    CTestTemplate* pTemplate = FindTestTemplate(testId);
    if (!pTemplate)
        AfxThrowNotSupportedException();
    Bind(pTemplate);
}

void CParam::Bind(CTestTemplate* pTemplate)
{
    // Only the pointer is kept, not a copy of the text, so the template's id must stay valid while
    // the record uses it.
    m_pszTestID = pTemplate->GetTestID();
    GetBuffer(pTemplate->GetParamCount());
}

void CParam::GetBuffer(int n)
{
    if (n < 0)
        n = 0;
    // Earlier values are discarded even when the size stays the same.
    m_values.assign(size_t(n), Absent());
}

void CParam::SetAtRound(int i, double v, int decimals)
{
    // The :: is needed because Round alone would name the member that rounds the whole record.
    // With precision 2, decimals -1 rounds to 2 places and decimals 0 to whole numbers.
    SetAt(i, ::Round(v, UINT(EffectiveDecimals(decimals))));
}

void CParam::RoundAt(int i, int decimals)
{
    SetAtRound(i, GetAt(i), decimals);
}

void CParam::Round(int decimals)
{
    // Absent values are skipped because rounding the marker would change its bits and make the
    // place look present.
    for (int i = 0; i < GetSize(); ++i)
        if (Has(i))
            RoundAt(i, decimals);
}

void CParam::Reset(bool bChain)
{
    for (CParam* p = this; p; p = bChain ? p->m_pNext : nullptr)
        p->m_values.assign(p->m_values.size(), Absent());
}

void CParam::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The null id of an unbound record becomes an empty string, which selects the bare array
        // layout here and on loading.
        const CString testId = m_pszTestID;
        // Loading reads these fields in the same order, and each one only from the schema that
        // introduced it.
        ar << testId << BYTE(m_bValid ? 1 : 0) << LONG(m_nPrecision) << DWORD(m_dwStatus);
        if (!testId.IsEmpty()) {
            CTestTemplate* pTemplate = ArchivedTemplate(testId);
            CKeyValueMap values;
            // Absent values are not written; on loading, a missing key leaves its place absent.
            for (int i = 0; i < GetSize() && i < pTemplate->GetParamCount(); ++i)
                if (Has(i))
                    values[pTemplate->GetParamRef(i)] = GetAt(i);
            values.Serialize(ar);
        } else {
            ar.WriteCount(DWORD_PTR(GetSize()));
            // The last value goes first, so three values travel as 2, 1, 0; the loading loop runs
            // in the same direction.
            for (int i = GetSize() - 1; i >= 0; --i)
                ar << GetAt(i);
        }
        return;
    }

    UINT schema = ar.GetObjectSchema();
    // A CParamPred has always been archived with the status word although its class says schema 3.
    if (schema == 3 && IsKindOf(RUNTIME_CLASS(CParamPred)))
        schema = CurrentSchema;
    if (schema < 1 || schema > CurrentSchema)
        AfxThrowArchiveException(CArchiveException::badSchema);

    Init();
    // These defaults serve older archives: schema 1 has neither flag nor precision, and schema 2
    // has the flag but no precision. They must follow Init, which clears both.
    m_nPrecision = 2;
    m_bValid = true;
    CString testId;
    ar >> testId;
    if (schema >= 2)
        ar >> m_bValid;
    if (schema >= 3) {
        LONG precision = 0;
        ar >> precision;
        // Limits a stored precision to 0 to 15, so -1 becomes 0 and 20 becomes 15.
        m_nPrecision = precision < 0 ? 0 : precision > 15 ? 15 : int(precision);
    }
    if (schema >= 4) {
        DWORD status = 0;
        ar >> status;
        m_dwStatus = status;
    }

    if (!testId.IsEmpty()) {
        CTestTemplate* pTemplate = ArchivedTemplate(testId);
        CKeyValueMap values;
        values.Serialize(ar);
        // Bind sizes the record and makes every value absent, so it has to come before the values
        // are set.
        Bind(pTemplate);
        double v = 0;
        for (int i = 0; i < GetSize(); ++i)
            if (values.Lookup(pTemplate->GetParamRef(i), v))
                SetAt(i, v); // stored keys that the template does not know are dropped
    } else {
        const DWORD_PTR count = ar.ReadCount();
        // The count is checked before GetBuffer allocates memory for it: 1000 values need 8000
        // bytes. The next test keeps it within int, the type of the record's size and indexes.
        ar.EnsureRemaining(ULONGLONG(count) * sizeof(double));
        if (count > 0x7FFFFFFF)
            AfxThrowArchiveException(CArchiveException::genericException);
        GetBuffer(int(count));
        for (int i = GetSize() - 1; i >= 0; --i)
            ar >> At(i);
    }
}
