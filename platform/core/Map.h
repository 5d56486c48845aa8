// CMap and the framework's named maps: hash tables of 17 buckets unless told otherwise, walked with
// GetStartPosition and GetNextAssoc in bucket order.
#pragma once

#include "core/Collection.h"

#include <vector>

// A hash table with chained entries: HashKey modulo the table size picks the bucket, and
// CompareElements finds the entry in its chain, so equal keys must have equal hashes. The bucket
// array may not exist before the first insertion, and lookups and removals then treat the map as
// empty. Entries are never moved to another bucket or address, which lets a POSITION be an entry's
// address and keeps a reference from operator[] valid until that entry is removed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    struct CAssoc {
        CAssoc* pNext;
        // Kept so that a walk can go on to the next bucket without hashing the key again.
        UINT nBucket;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(int /*nBlockSize: no blocks here*/ = 10) {}
    ~CMap() override { RemoveAll(); }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* assoc = Find(key);
        if (!assoc)
            return FALSE;
        // Reached only on a hit: for a missing key rValue keeps what the caller put there.
        rValue = assoc->value;
        return TRUE;
    }
    // The value of key, made (zero) when the key is new.
    VALUE& operator[](ARG_KEY key)
    {
        // Even reading through this operator adds a missing key; Lookup does not.
        if (CAssoc* assoc = Find(key))
            return assoc->value;
        if (m_buckets.empty())
            m_buckets.assign(m_nHashTableSize, nullptr);
        // With 17 buckets a hash of 40 gives bucket 6 (40 - 2 * 17).
        const UINT bucket = HashKey(key) % m_nHashTableSize;
        // The new entry goes in front of its chain, so a walk meets the latest entry of a bucket
        // first.
        auto* assoc = new CAssoc{m_buckets[bucket], bucket, KEY(key), VALUE()};
        m_buckets[bucket] = assoc;
        ++m_nCount;
        return assoc->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_buckets.empty())
            return FALSE;
        // link points at the pointer that leads to the entry, either the bucket's head or the
        // previous pNext, so the first entry of a chain needs no case of its own.
        for (CAssoc** link = &m_buckets[HashKey(key) % m_nHashTableSize]; *link; link = &(*link)->pNext) {
            if (CompareElements(&(*link)->key, &key)) {
                CAssoc* gone = *link;
                *link = gone->pNext;
                delete gone;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (CAssoc*& head : m_buckets) {
            while (head) {
                CAssoc* next = head->pNext;
                delete head;
                head = next;
            }
        }
        // The table size is kept, so the next insertion makes the array again with as many
        // buckets.
        m_buckets.clear();
        m_nCount = 0;
    }

    // The start value is a marker, not an entry: GetNextAssoc looks for the first entry when it is
    // called, so the map must still hold one then.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        if (!rNextPosition)
            AfxThrowNotSupportedException(); // walking on after the last entry is a fault of the caller
        const CAssoc* assoc = rNextPosition == BEFORE_START_POSITION ? FirstFrom(0)
                                                                     : reinterpret_cast<const CAssoc*>(rNextPosition);
        rKey = assoc->key;
        rValue = assoc->value;
        // Goes down the chain, then to the next filled bucket: after the last entry of bucket 3,
        // with 4 to 8 empty, comes the head of bucket 9. The step is taken now, so the caller may
        // remove the entry just returned, but not the one rNextPosition now names.
        const CAssoc* next = assoc->pNext ? assoc->pNext : FirstFrom(assoc->nBucket + 1);
        rNextPosition = reinterpret_cast<POSITION>(const_cast<CAssoc*>(next));
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the bucket count of an empty map.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        // Another size would put existing keys in the wrong buckets, and 0 cannot be a divisor.
        if (m_nCount != 0 || hashSize == 0)
            AfxThrowNotSupportedException();
        m_nHashTableSize = hashSize;
        m_buckets.clear();
        if (bAllocNow)
            m_buckets.assign(m_nHashTableSize, nullptr);
    }

    // The entry count (WriteCount), then key and value of each entry (SerializeElements).
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nCount));
            for (CAssoc* head : m_buckets) {
                for (CAssoc* a = head; a; a = a->pNext) {
                    SerializeElements<KEY>(ar, &a->key, 1);
                    SerializeElements<VALUE>(ar, &a->value, 1);
                }
            }
            return;
        }
        DWORD_PTR count = ar.ReadCount();
        ar.EnsureRemaining(ULONGLONG(count) * (ArchivedElementSize<KEY>() + ArchivedElementSize<VALUE>()));
        while (count-- > 0) {
            KEY key{};
            VALUE value{};
            SerializeElements<KEY>(ar, &key, 1);
            SerializeElements<VALUE>(ar, &value, 1);
            if constexpr (std::is_same_v<VALUE, CObject*>) {
                // A key twice would drop the object of the first: a map is never written so.
                if (Find(key)) {
                    delete value;
                    AfxThrowArchiveException(CArchiveException::genericException);
                }
            }
            // Loading adds to the entries already there; for values other than CObject*, a
            // repeated key keeps the last value read.
            SetAt(key, value);
        }
    }

protected:
    const CAssoc* FirstFrom(UINT bucket) const
    {
        // A bucket past the end, or an array not yet made, gives null, which ends a walk.
        for (; bucket < m_buckets.size(); ++bucket)
            if (m_buckets[bucket])
                return m_buckets[bucket];
        return nullptr;
    }
    CAssoc* Find(ARG_KEY key) const
    {
        if (m_buckets.empty())
            return nullptr;
        for (CAssoc* a = m_buckets[HashKey(key) % m_nHashTableSize]; a; a = a->pNext)
            if (CompareElements(&a->key, &key))
                return a;
        return nullptr;
    }

    std::vector<CAssoc*> m_buckets;
    // Must equal m_buckets.size() whenever the array exists, as the remainder is used as an index
    // without a further check.
    UINT m_nHashTableSize = 17;
    int m_nCount = 0;
};

// Holds pointers without owning them; the maps derived from it in the system own their objects.
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    using CMap::CMap;
    // The map's own copy of the key that equals key.
    BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const
    {
        const auto* assoc = Find(key);
        if (!assoc)
            return FALSE;
        // Points into the entry's own string, so it is valid only while that entry stays in the
        // map.
        rKey = assoc->key.GetString();
        return TRUE;
    }
};

class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_SERIAL(CMapStringToString)
public:
    using CMap::CMap;
};

// The key is copied, but removing an entry leaves what its pointer refers to alone.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    using CMap::CMap;
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
    DECLARE_SERIAL(CMapWordToOb)
public:
    using CMap::CMap;
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    using CMap::CMap;
};
