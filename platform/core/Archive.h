// CArchive: the framework's persistent-object format, byte for byte. Primitives are little-endian;
// counts are a WORD, or 0xFFFF and a DWORD; strings carry a BYTE length, or 0xFF and a WORD, or
// 0xFF 0xFFFF and a DWORD (0xFF 0xFFFE marks UTF-16 text on reading); objects go through one map of
// classes and objects, numbered together from 1, so that a class is named once and an object that
// was written before is written as a reference to it.
//
// Loading never trusts the input: lengths and counts are checked against the bytes that remain,
// only the class that a caller asks for may be created, and every violation is thrown as a
// CArchiveException*.
#pragma once

#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/Object.h"
#include "core/String.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CDocument;
class CFile;

static_assert(std::endian::native == std::endian::little, "archives are read and written in host byte order");

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes the archive unless bNoFlushOnDelete; errors of that last flush are dropped.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return m_lpGetCur == m_lpGetMax && m_lpPutCur == m_lpBufStart; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being loaded (as the archive holds it); reading it resets it to -1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes. Read returns fewer than asked at the end of the input and throws nothing for it.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Storing: hands the buffer to the file. Loading: puts the file back where reading stopped.
    void Flush();
    void Close();
    // Lets go of the file without flushing or throwing.
    void Abort();

    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);

    // Bytes of input that are left (the buffer and the rest of the file).
    ULONGLONG GetRemaining() const;
    // Throws endOfFile unless nBytes of input are left: a length or count is checked with it before
    // anything is allocated for it.
    void EnsureRemaining(ULONGLONG nBytes) const;

    // Objects. ReadObject creates only a class derived from pClassRefRequested (any serialisable
    // class when it is null) and returns null, a new object, or one read before.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    // As ReadObject for an owner that takes the object: a reference to an object read before would
    // be a second owner, so only null or a new object is accepted (badIndex otherwise).
    CObject* ReadOwnedObject(const CRuntimeClass* pClassRefRequested);
    // As ReadOwnedObject for an owner that takes several classes: each of the 'count' classes
    // accepts itself and the classes derived from it; any other is refused (badClass) before an
    // object of it is made.
    CObject* ReadOwnedObject(const CRuntimeClass* const* ppClassesAccepted, size_t count);
    void WriteObject(const CObject* pOb);
    // Reads a class tag. An object tag gives null with the tag in *pObTag (badIndex without pObTag).
    // Without pSchema the schema goes to the object schema (GetObjectSchema).
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void WriteClass(const CRuntimeClass* pClassRef);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Numbers an object that is not itself in the archive, as the writer did, so that references to it resolve.
    void MapObject(const CObject* pOb);

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(v); }
    CArchive& operator<<(bool v) { return Put(BYTE(v ? 1 : 0)); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(SHORT v) { return Put(v); }
    CArchive& operator<<(LONG v) { return Put(v); }
    CArchive& operator<<(DWORD v) { return Put(v); }
    CArchive& operator<<(LONGLONG v) { return Put(v); }
    CArchive& operator<<(ULONGLONG v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    // A pointer that is not an object would be written as a bool: refuse it at compile time.
    template <class T>
        requires(!std::is_convertible_v<T*, const CObject*> && !std::is_same_v<std::remove_cv_t<T>, char>)
    CArchive& operator<<(T*) = delete;

    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(char& v) { return Get(v); }
    CArchive& operator>>(bool& v)
    {
        BYTE b = 0;
        Get(b);
        v = b != 0;
        return *this;
    }
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(SHORT& v) { return Get(v); }
    CArchive& operator>>(LONG& v) { return Get(v); }
    CArchive& operator>>(DWORD& v) { return Get(v); }
    CArchive& operator>>(LONGLONG& v) { return Get(v); }
    CArchive& operator>>(ULONGLONG& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }

    // Text as the framework archives it, read back as Windows-1250 bytes.
    void WriteString(const CString& s);
    CString ReadArchivedString();

    CDocument* m_pDocument = nullptr;
    CString m_strFileName; // named in the exceptions of this archive

    // Tags of the object map.
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD dwBigClassTag = 0x80000000u;
    static constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
    // Objects nested deeper than this are refused, so a hostile archive cannot exhaust the stack.
    static constexpr int nMaxObjectDepth = 1000;

private:
    template <class T>
    CArchive& Put(T v)
    {
        if (size_t(m_lpPutMax - m_lpPutCur) < sizeof(T))
            MakeRoom();
        std::memcpy(m_lpPutCur, &v, sizeof(T));
        m_lpPutCur += sizeof(T);
        return *this;
    }
    template <class T>
    CArchive& Get(T& v)
    {
        if (size_t(m_lpGetMax - m_lpGetCur) < sizeof(T))
            FillBuffer(sizeof(T));
        std::memcpy(&v, m_lpGetCur, sizeof(T));
        m_lpGetCur += sizeof(T);
        return *this;
    }

    // Storing: empties the buffer into the file (throws readOnly on a loading archive).
    void MakeRoom();
    // Loading: has at least nBytes in the buffer or throws endOfFile (writeOnly on a storing archive).
    void FillBuffer(UINT nBytes);
    [[noreturn]] void Throw(int cause) const;
    void CheckStoring() const;
    void CheckLoading() const;

    struct LoadEntry {
        enum Kind : BYTE { Null, Class, Object, Gone } kind;
        void* p;
        UINT schema;
    };
    // No accepted classes: any serialisable class.
    CObject* LoadObject(const CRuntimeClass* const* ppClassesAccepted, size_t count, bool bOwned);
    DWORD AddLoadEntry(LoadEntry entry);
    DWORD MapForStore(const void* p);
    void WriteTag(DWORD index, bool bClass);
    ULONGLONG ReadStringLength(bool& bUtf16);

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nObjectSchema = UINT(-1);
    int m_nDepth = 0;

    std::vector<BYTE> m_ownBuffer;
    // One buffer; the cursors of the other direction stay at its start, so that a read on a storing
    // archive or a write on a loading one always reaches the slow path, which refuses it.
    BYTE* m_lpBufStart;
    BYTE* m_lpGetCur;
    BYTE* m_lpGetMax; // end of the bytes read
    BYTE* m_lpPutCur;
    BYTE* m_lpPutMax; // end of the buffer
    UINT m_nBufSize;
    ULONGLONG m_nFileRemaining = 0; // loading: bytes of the file not yet in the buffer

    std::vector<LoadEntry> m_loadArray;
    std::unordered_map<const void*, DWORD> m_storeMap;
    DWORD m_nMapCount = 1;
};

CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
// A literal is archived as text, not as a pointer.
CArchive& operator<<(CArchive& ar, const char* s);

// A date-time: its status as a 32-bit integer, then the day count as a double.
CArchive& operator<<(CArchive& ar, const COleDateTime& dt);
CArchive& operator>>(CArchive& ar, COleDateTime& dt);

CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
