/*
 * Makes test templates on demand and owns them until the map is destroyed. The constructor fills
 * the id list for the application kind, and an id's place in that list fixes its string resource,
 * its test index and its parameter offset. Get looks in the map first and calls Create on a miss.
 * Counting parameters and finding a name by id or index go through Get and so may make templates,
 * while the search by name sees just those already made.
 */
#include "parameters/TestTemplateMap.h"

#include "core/Exceptions.h"
#include "parameters/TestIds.h"
#include "parameters/TestTemplate.h"

IMPLEMENT_DYNAMIC(CTestTemplateMap, CMapStringToOb)

CTestTemplateMap::CTestTemplateMap(UINT appKind) : m_nAppKind(appKind)
{
    SetTestArray();
}

CTestTemplateMap::~CTestTemplateMap()
{
    POSITION pos = GetStartPosition();
    while (pos) {
        CString key;
        CObject* pTemplate = nullptr;
        GetNextAssoc(pos, key, pTemplate);
        delete pTemplate; // stores the template's parameter choice
    }
    // The entries hold freed pointers by now, so they are dropped before the base class is
    // destroyed.
    RemoveAll();
}

int CTestTemplateMap::SetTestArray()
{
    m_ids.RemoveAll();
    if (m_nAppKind == 1) {
        // The order matters: an id's index is added to the base number, so TID_DIFSB, at index 3,
        // uses string 45003. Moving an id changes the resource and parameter offset of its
        // neighbours too.
        for (const CString* id : {&TID_BODY, &TID_BP, &TID_COMPL, &TID_DIFSB, &TID_FV, &TID_MVV, &TID_NEP, &TID_SPIRO,
                                  &TID_RRS, &TID_BABY_COMPL, &TID_VOICING, &TID_SPEACH, &TID_FRC, &TID_BPE, &TID_DRT,
                                  &TID_PIPE})
            m_ids.Add(*id);
    } else if (m_nAppKind == 2) {
        for (const CString* id : {&TID_ANTERIOR, &TID_POSTERIOR, &TID_NSPIRO, &TID_NFV, &TID_NMVV})
            m_ids.Add(*id);
    }
    return m_ids.GetSize();
}

UINT CTestTemplateMap::GetBaseStringID(UINT appKind)
{
    switch (appKind) {
    case 1:
        return 45000;
    case 2:
        return 45050;
    default:
        return 0;
    }
}

// Gives back the text held in m_ids rather than the caller's, because the template keeps the
// pointer; the list must therefore not be refilled while templates exist.
const char* CTestTemplateMap::FindTestID(const char* id) const
{
    int i = TestIDToTestIndex(id);
    return i >= 0 ? m_ids[i].GetString() : nullptr;
}

CTestTemplate* CTestTemplateMap::Get(const char* testId)
{
    if (!testId)
        return nullptr;
    CObject* found = nullptr;
    if (Lookup(testId, found))
        return static_cast<CTestTemplate*>(found);
    return Create(testId);
}

CTestTemplate* CTestTemplateMap::Create(const char* id)
{
    const char* listId = FindTestID(id);
    const UINT base = GetBaseStringID(m_nAppKind);
    if (!listId || base == 0)
        return nullptr;
    try {
        // When the constructor throws, nothing has been put in the map, so the next Get for this
        // id tries again.
        auto* pTemplate = new CTestTemplate(listId, base + UINT(TestIDToTestIndex(listId)));
        SetAt(listId, pTemplate);
        return pTemplate;
    } catch (CNotSupportedException* e) {
        e->Delete();
        return nullptr;
    }
}

const char* CTestTemplateMap::TestIndexToTestID(int i) const
{
    return i >= 0 && i < m_ids.GetSize() ? m_ids[i].GetString() : nullptr;
}

int CTestTemplateMap::TestIDToTestIndex(const char* id) const
{
    if (!id)
        return -1;
    for (int i = 0; i < m_ids.GetSize(); ++i)
        if (m_ids[i] == id)
            return i;
    return -1;
}

const char* CTestTemplateMap::TestIDToTestName(const char* id)
{
    CTestTemplate* pTemplate = Get(id);
    return pTemplate ? pTemplate->GetTestName() : nullptr;
}

const char* CTestTemplateMap::TestIndexToTestName(int i)
{
    return TestIDToTestName(TestIndexToTestID(i));
}

const char* CTestTemplateMap::TestNameToTestID(const char* name) const
{
    if (!name)
        return nullptr;
    POSITION pos = GetStartPosition();
    while (pos) {
        CString key;
        CObject* found = nullptr;
        GetNextAssoc(pos, key, found);
        auto* pTemplate = static_cast<CTestTemplate*>(found);
        // The CString makes this a comparison of text; two plain pointers would be compared by
        // address.
        if (CString(pTemplate->GetTestName()) == name)
            return pTemplate->GetTestID();
    }
    return nullptr;
}

int CTestTemplateMap::ParamCountAt(int i)
{
    // An index out of range gives a null id, for which Get returns null and the count is 0.
    CTestTemplate* pTemplate = Get(TestIndexToTestID(i));
    return pTemplate ? pTemplate->GetParamCount() : 0;
}

int CTestTemplateMap::GetAllParamCount()
{
    int count = 0;
    for (int i = 0; i < GetTestCount(); ++i)
        count += ParamCountAt(i);
    return count;
}

int CTestTemplateMap::GetTestParamOffset(const char* id)
{
    const int index = TestIDToTestIndex(id);
    if (index < 0)
        return -1;
    // For the id at index 2, with 10 and 4 parameters in the two templates before it, the offset
    // is 14; the first id has offset 0.
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += ParamCountAt(i);
    return offset;
}
