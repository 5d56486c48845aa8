/*
 * Creates the trial arrays of a test on demand and drops them once they are empty. The map owns
 * each array, so a pointer from Get is valid only until RemoveInvalid or the destructor deletes
 * it.
 */
#include "parameters/ParamMap.h"

#include "core/Exceptions.h"
#include "parameters/OwnedMap.h"
#include "parameters/ParamArray.h"

#include <vector>

IMPLEMENT_SERIAL(CParamMap, CMapStringToOb, 1)

CParamMap::~CParamMap()
{
    OwnedMap::DeleteAll(*this);
}

CParamArray* CParamMap::Get(const char* testId, bool bCreate)
{
    CObject* found = nullptr;
    if (testId && Lookup(testId, found))
        return static_cast<CParamArray*>(found);
    if (!bCreate)
        return nullptr;
    CTestTemplate* pTemplate = FindTestTemplate(testId);
    if (!pTemplate)
        AfxThrowNotSupportedException();
    auto* pArray = new CParamArray(pTemplate);
    // From here on the map owns the array, which stays empty until the caller adds trials.
    SetAt(testId, pArray);
    return pArray;
}

int CParamMap::Has(const char* key) const
{
    return OwnedMap::Has(*this, key);
}

void CParamMap::RemoveInvalid()
{
    // Keys are only collected during the walk, since removing an entry could upset the position
    // being followed.
    std::vector<CString> emptied;
    POSITION pos = GetStartPosition();
    while (pos) {
        CString key;
        CObject* pObject = nullptr;
        GetNextAssoc(pos, key, pObject);
        auto* pArray = static_cast<CParamArray*>(pObject);
        if (pArray)
            pArray->RemoveInvalid();
        if (!pArray || pArray->GetSize() == 0)
            emptied.push_back(key);
    }
    for (const CString& key : emptied) {
        CObject* pObject = nullptr;
        Lookup(key, pObject);
        // RemoveKey drops only the entry, so the array must be deleted first; for a null entry
        // this does nothing.
        delete pObject;
        RemoveKey(key);
    }
}

void CParamMap::Serialize(CArchive& ar)
{
    OwnedMap::Serialize(*this, ar, RUNTIME_CLASS(CParamArray));
}
