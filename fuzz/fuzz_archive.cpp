// Loads arbitrary bytes as an archive of objects shaped like the system's records: versionable
// schemas, strings, dates, owned nested objects, owning object arrays and maps, plain arrays and a
// name-to-value map. Every outcome but a clean load must be a CArchiveException, with nothing leaked.
#include "core/Archive.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/Map.h"
#include "core/MemFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

// Deletes a loaded object with what it holds. The framework's plain object collections (CObList,
// CObArray, CMapStringToOb) do not own their elements, as in the original framework; an archive may
// still make one wherever any class is accepted, and then its elements are the loader's to delete.
void DeleteLoaded(CObject* object);

class CFuzzRecord : public CObject {
    DECLARE_SERIAL(CFuzzRecord)
public:
    ~CFuzzRecord() override { delete m_nested; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        const UINT schema = ar.GetObjectSchema();
        if (schema < 1 || schema > 3)
            AfxThrowArchiveException(CArchiveException::badSchema);
        LONG n = 0;
        ar >> m_name >> m_date >> n;
        m_nested = static_cast<CFuzzRecord*>(ar.ReadOwnedObject(RUNTIME_CLASS(CFuzzRecord)));
        if (schema >= 2)
            m_values.Serialize(ar);
        if (schema >= 3)
            m_map.Serialize(ar);
    }

private:
    CString m_name;
    COleDateTime m_date;
    CFuzzRecord* m_nested = nullptr;
    CStringArray m_values;
    CMap<CString, LPCTSTR, double, double> m_map;
};
IMPLEMENT_SERIAL(CFuzzRecord, CObject, VERSIONABLE_SCHEMA | 3)

class CFuzzSample : public CObject {
    DECLARE_SERIAL(CFuzzSample)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            m_values.Serialize(ar);
    }

private:
    CArray<double, double> m_values;
};
IMPLEMENT_SERIAL(CFuzzSample, CObject, 1)

class CFuzzList : public CObArray {
    DECLARE_SERIAL(CFuzzList)
public:
    ~CFuzzList() override
    {
        for (int i = 0; i < GetSize(); ++i)
            DeleteLoaded(GetAt(i));
        RemoveAll();
    }
    void Serialize(CArchive& ar) override
    {
        CObArray::Serialize(ar);
        m_words.Serialize(ar);
        m_bytes.Serialize(ar);
    }

private:
    CDWordArray m_words;
    CByteArray m_bytes;
};
IMPLEMENT_SERIAL(CFuzzList, CObArray, 1)

class CFuzzMap : public CMapStringToOb {
    DECLARE_SERIAL(CFuzzMap)
public:
    ~CFuzzMap() override
    {
        for (POSITION pos = GetStartPosition(); pos;) {
            CString key;
            CObject* value = nullptr;
            GetNextAssoc(pos, key, value);
            DeleteLoaded(value);
        }
        RemoveAll();
    }
};
IMPLEMENT_SERIAL(CFuzzMap, CMapStringToOb, 1)

void DeleteLoaded(CObject* object)
{
    if (auto* list = dynamic_cast<CObList*>(object)) {
        for (POSITION pos = list->GetHeadPosition(); pos;)
            DeleteLoaded(list->GetNext(pos));
        list->RemoveAll();
    } else if (object && typeid(*object) == typeid(CObArray)) {
        auto* array = static_cast<CObArray*>(object);
        for (int i = 0; i < array->GetSize(); ++i)
            DeleteLoaded(array->GetAt(i));
        array->RemoveAll();
    } else if (object && typeid(*object) == typeid(CMapStringToOb)) {
        auto* map = static_cast<CMapStringToOb*>(object);
        for (POSITION pos = map->GetStartPosition(); pos;) {
            CString key;
            CObject* value = nullptr;
            map->GetNextAssoc(pos, key, value);
            DeleteLoaded(value);
        }
        map->RemoveAll();
    }
    delete object;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    // A test file holds a few top-level objects in a row.
    for (int i = 0; i < 4; ++i) {
        try {
            DeleteLoaded(ar.ReadOwnedObject(nullptr));
        } catch (CArchiveException* e) {
            e->Delete();
            break;
        }
    }
    return 0;
}
