// CArray and the framework's named arrays. Elements lie contiguously (GetData); sizes and indexes
// are int, as 32-bit in the original, so that an archived size has the same width here.
#pragma once

#include "core/Collection.h"

#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
    static_assert(!std::is_same_v<TYPE, bool>, "use BYTE elements: a bool array is not contiguous here");

public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    int GetSize() const { return int(m_data.size()); }
    int GetCount() const { return int(m_data.size()); }
    BOOL IsEmpty() const { return m_data.empty(); }
    int GetUpperBound() const { return int(m_data.size()) - 1; }
    // New elements are zero (value-initialised); nGrowBy is accepted for the framework's callers.
    void SetSize(int nNewSize, int /*nGrowBy: std::vector grows by itself*/ = -1)
    {
        if (nNewSize < 0)
            AfxThrowNotSupportedException();
        m_data.resize(size_t(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(int nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& GetAt(int nIndex) { return m_data[Checked(nIndex)]; }
    void SetAt(int nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    TYPE& ElementAt(int nIndex) { return m_data[Checked(nIndex)]; }
    const TYPE& ElementAt(int nIndex) const { return m_data[Checked(nIndex)]; }
    const TYPE& operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](int nIndex) { return GetAt(nIndex); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    void SetAtGrow(int nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            AfxThrowNotSupportedException();
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        m_data[size_t(nIndex)] = newElement;
    }
    int Add(ARG_TYPE newElement)
    {
        m_data.push_back(TYPE(newElement));
        return GetUpperBound();
    }
    int Append(const CArray& src)
    {
        int first = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return first;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            AfxThrowNotSupportedException();
        if (nIndex > GetSize())
            SetSize(nIndex);
        m_data.insert(m_data.begin() + nIndex, size_t(nCount), TYPE(newElement));
    }
    void InsertAt(int nStartIndex, const CArray* pNewArray)
    {
        if (nStartIndex < 0 || !pNewArray)
            AfxThrowNotSupportedException();
        if (nStartIndex > GetSize())
            SetSize(nStartIndex);
        std::vector<TYPE> copy(pNewArray->m_data); // the source may be this array
        m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }
    void RemoveAt(int nIndex, int nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            AfxThrowNotSupportedException();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    // The element count (WriteCount), then the elements (SerializeElements).
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_data.size()));
        } else {
            const DWORD_PTR count = ar.ReadCount();
            ar.EnsureRemaining(ULONGLONG(count) * ArchivedElementSize<TYPE>());
            if (count > 0x7FFFFFFF)
                AfxThrowArchiveException(CArchiveException::genericException);
            SetSize(int(count));
        }
        SerializeElements<TYPE>(ar, m_data.data(), GetSize());
    }

protected:
    size_t Checked(int nIndex) const
    {
        // An index outside the array is a fault of the caller; refuse it rather than touch memory.
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowNotSupportedException();
        return size_t(nIndex);
    }

    std::vector<TYPE> m_data;
};

// Holds pointers without owning them; the classes derived from it in the system own their objects.
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
};

class CStringArray : public CArray<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringArray)
public:
    using CArray::Add;
    int Add(const CString& newElement)
    {
        m_data.push_back(newElement); // whole, embedded NULs included
        return GetUpperBound();
    }
};

class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
};

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
};

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};
