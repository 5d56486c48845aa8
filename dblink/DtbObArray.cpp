#include "DtbObArray.h"

IMPLEMENT_SERIAL(CDtbObArray, CObArray, 0)

CDtbObArray::CDtbObArray() = default;

CDtbObArray::~CDtbObArray()
{
    DeleteAll();
}

void CDtbObArray::DeleteAll()
{
    for (CObject* element : m_data)
        delete element;
    m_data.clear();
}

const CRuntimeClass* CDtbObArray::ElementClass() const
{
    return nullptr;
}

void CDtbObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObArray::Serialize(ar);
        return;
    }
    DeleteAll();
    const DWORD_PTR count = ar.ReadCount();
    // Every element takes at least its two-byte tag.
    ar.EnsureRemaining(ULONGLONG(count) * 2);
    // Elements are added as they are read, so that the array deletes them when a later one fails.
    m_data.reserve(count);
    for (DWORD_PTR i = 0; i < count; ++i)
        m_data.push_back(ar.ReadOwnedObject(ElementClass()));
}
