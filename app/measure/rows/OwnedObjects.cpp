/*
 * Deletes, stores and loads object arrays that own their elements.
 */
#include "measure/rows/OwnedObjects.h"

void DeleteOwnedObjects(CObArray& objects)
{
    for (int i = 0; i < objects.GetSize(); ++i)
        delete objects[i];
    objects.RemoveAll();
}

void SerializeOwnedObjects(CArchive& ar, CObArray& objects, const CRuntimeClass* pClass)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(objects.GetSize()));
        for (int i = 0; i < objects.GetSize(); ++i)
            ar.WriteObject(objects[i]);
        return;
    }
    // The old elements go before the count is read, so a load that fails leaves none of them
    // behind.
    DeleteOwnedObjects(objects);
    const DWORD_PTR count = ar.ReadCount();
    // Widened before multiplying, so that a 32-bit count cannot wrap round to a small size.
    ar.EnsureRemaining(ULONGLONG(count) * ArchivedElementSize<CObject*>());
    for (DWORD_PTR i = 0; i < count; ++i) {
        CObject* pObject = ar.ReadOwnedObject(pClass);
        if (!pObject)
            AfxThrowArchiveException(CArchiveException::genericException);
        objects.Add(pObject);
    }
}
