// What the collection templates share: positions for iteration, how one element is archived, how
// elements compare and how keys hash.
#pragma once

#include "core/Archive.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/Object.h"
#include "core/String.h"

#include <algorithm>
#include <type_traits>

// A place in a list or map, handed out by GetHeadPosition or GetStartPosition and moved on by
// GetNext or GetNextAssoc; null after the last element.
struct PositionTag;
using POSITION = PositionTag*;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1L))

namespace CollectionDetail {

template <class TYPE>
concept HasArchiveOperators = requires(CArchive& ar, TYPE& v, const TYPE& c) {
    ar << c;
    ar >> v;
};

// Elements kept as raw bytes, as the framework archives plain values.
template <class TYPE>
constexpr bool IsBitwise = std::is_arithmetic_v<TYPE> || std::is_enum_v<TYPE> ||
                           (std::is_class_v<TYPE> && std::is_trivially_copyable_v<TYPE> && !HasArchiveOperators<TYPE>);

} // namespace CollectionDetail

// The fewest archived bytes one element can take: a count of elements is checked against the input
// with it before room is made for them.
template <class TYPE>
constexpr ULONGLONG ArchivedElementSize()
{
    if constexpr (std::is_same_v<TYPE, CObject*>)
        return 2; // a null tag or a reference
    else if constexpr (std::is_same_v<TYPE, COleDateTime>)
        return 12;
    else if constexpr (CollectionDetail::IsBitwise<TYPE>)
        return sizeof(TYPE);
    else
        return 1;
}

// Archives nCount elements. Objects are written with their class and read as new objects of the
// owner (a reference to an object read before is refused, see CArchive::ReadOwnedObject).
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, int nCount)
{
    if constexpr (std::is_same_v<TYPE, CObject*>) {
        for (int i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar.WriteObject(pElements[i]);
            else
                pElements[i] = ar.ReadOwnedObject(nullptr);
        }
    } else if constexpr (std::is_pointer_v<TYPE>) {
        AfxThrowNotSupportedException(); // a pointer means nothing in another process
    } else if constexpr (CollectionDetail::IsBitwise<TYPE>) {
        // In steps, so that a byte count never overflows the archive's UINT.
        constexpr int step = int(0x40000000 / sizeof(TYPE));
        for (int done = 0; done < nCount;) {
            const int n = std::min(step, nCount - done);
            const UINT bytes = UINT(n * sizeof(TYPE));
            if (ar.IsStoring())
                ar.Write(pElements + done, bytes);
            else if (ar.Read(pElements + done, bytes) != bytes)
                AfxThrowArchiveException(CArchiveException::endOfFile);
            done += n;
        }
    } else if constexpr (CollectionDetail::HasArchiveOperators<TYPE>) {
        for (int i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << static_cast<const TYPE&>(pElements[i]);
            else
                ar >> pElements[i];
        }
    } else {
        AfxThrowNotSupportedException();
    }
}

template <class TYPE, class ARG_TYPE>
BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// Hashes of map keys. Numbers and pointers drop their low bits, which tend to be alike.
template <class ARG_KEY>
UINT HashKey(ARG_KEY key)
{
    return UINT(DWORD_PTR(key) >> 4);
}

inline UINT HashKey(LPCTSTR key)
{
    UINT hash = 0;
    for (; key && *key; ++key)
        hash = (hash << 5) + hash + UINT(static_cast<signed char>(*key));
    return hash;
}

inline UINT HashKey(const CString& key)
{
    return HashKey(key.GetString());
}
