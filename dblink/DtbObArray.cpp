#include "DtbObArray.h"

#include "DtbChart.h"
#include "DtbIspaPhase.h"
#include "DtbParam.h"
#include "DtbPatient.h"
#include "DtbTest.h"
#include "DtbTestInfo.h"

#include <iterator>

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
    // Without an element class the array holds database records of any kind, but nothing else: an
    // object of another class from the other program would be made and not owned as a record is
    // (an object array in it, say, would leave its elements to nobody).
    static const CRuntimeClass* const records[] = {
        RUNTIME_CLASS(CDtbObArray), RUNTIME_CLASS(CDtbPatient),  RUNTIME_CLASS(CDtbTest),      RUNTIME_CLASS(CDtbParam),
        RUNTIME_CLASS(CDtbChart),   RUNTIME_CLASS(CDtbTestInfo), RUNTIME_CLASS(CDtbIspaPhase),
    };
    const CRuntimeClass* elementClass = ElementClass();
    for (DWORD_PTR i = 0; i < count; ++i)
        m_data.push_back(elementClass ? ar.ReadOwnedObject(elementClass)
                                      : ar.ReadOwnedObject(records, std::size(records)));
}
