/*
 * Stores, loads and empties maps that own their objects through plain pointers. Serialize writes a
 * count and then the pairs, and loading reads them back in that order after DeleteAll has emptied
 * the map.
 */
#include "parameters/OwnedMap.h"

#include "core/Archive.h"

void OwnedMap::DeleteAll(CMapStringToOb& map)
{
    POSITION pos = map.GetStartPosition();
    while (pos) {
        CString key;
        CObject* pObject = nullptr;
        map.GetNextAssoc(pos, key, pObject);
        delete pObject;
    }
    // Until this call the entries still point to destroyed objects.
    map.RemoveAll();
}

void OwnedMap::Serialize(CMapStringToOb& map, CArchive& ar, const CRuntimeClass* pObjectClass)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(map.GetCount()));
        POSITION pos = map.GetStartPosition();
        while (pos) {
            CString key;
            CObject* pObject = nullptr;
            map.GetNextAssoc(pos, key, pObject);
            ar << key;
            ar.WriteObject(pObject);
        }
        return;
    }

    DeleteAll(map);
    const DWORD_PTR count = ar.ReadCount();
    // A count of 1000 needs at least 3000 more bytes, which is checked before any entry is read.
    ar.EnsureRemaining(ULONGLONG(count) * 3); // a key length byte and a two-byte tag at least
    for (DWORD_PTR i = 0; i < count; ++i) {
        CString key;
        ar >> key;
        CObject* pObject = ar.ReadOwnedObject(pObjectClass);
        CObject* existing = nullptr;
        if (!pObject || map.Lookup(key, existing)) {
            // The object is not in the map yet, so it is deleted here; entries loaded earlier stay
            // owned by the map.
            delete pObject;
            AfxThrowArchiveException(CArchiveException::genericException);
        }
        map.SetAt(key, pObject);
    }
}
