/*
 * Moves primitives, strings, class descriptions and object graphs between memory and a CFile
 * through one buffer, in one direction per archive. Storing fills the buffer and MakeRoom empties
 * it into the file; loading drains it while FillBuffer and Read refill it. Classes and objects
 * share one run of index numbers, so a repeated one is written as its index. Both directions must
 * therefore number things in the same order. Lengths and counts taken from a file are checked
 * against the bytes left before memory is reserved for them.
 */
#include "core/Archive.h"

#include "core/CodePage.h"
#include "core/File.h"

#include <algorithm>
#include <limits>
#include <string>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf) : m_pFile(pFile), m_nMode(nMode)
{
    // Every primitive and a class name fit in the smallest buffer.
    m_nBufSize = UINT(std::max(nBufSize, 128));
    // A caller's buffer under 128 bytes is ignored and an own one used, because m_nBufSize has
    // already been raised to 128 and would overrun it.
    if (lpBuf && nBufSize >= 128) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_ownBuffer.resize(m_nBufSize);
        m_lpBufStart = m_ownBuffer.data();
    }
    m_lpGetCur = m_lpGetMax = m_lpPutCur = m_lpPutMax = m_lpBufStart;
    if (IsStoring()) {
        m_lpPutMax = m_lpBufStart + m_nBufSize;
        return;
    }
    // Index 0 stands for the null reference, so the first class or object loaded gets index 1.
    m_loadArray.push_back({LoadEntry::Null, nullptr, 0});
    // The bound of every length and count: what is left of the file from here on. A file whose
    // length cannot be known (a pipe) is read until it ends.
    try {
        ULONGLONG length = m_pFile->GetLength();
        ULONGLONG position = m_pFile->GetPosition();
        // A file of 1000 bytes standing at 200 leaves 800; a position at or past the end leaves 0
        // instead of wrapping round.
        m_nFileRemaining = length > position ? length - position : 0;
    } catch (CException* e) {
        e->Delete();
        m_nFileRemaining = std::numeric_limits<ULONGLONG>::max();
    }
}

CArchive::~CArchive()
{
    // Closing can throw when the last bytes are written, and an exception must not leave a
    // destructor, so the error is dropped here. A caller that needs to know of it calls Close
    // first.
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    Abort();
}

void CArchive::Throw(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName.IsEmpty() && m_pFile ? m_pFile->GetFilePath() : m_strFileName);
}

// The cause names the archive's state: storing into a loading archive reports readOnly, and
// loading from a storing one reports writeOnly.
void CArchive::CheckStoring() const
{
    if (!IsStoring())
        Throw(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        Throw(CArchiveException::writeOnly);
}

UINT CArchive::GetObjectSchema()
{
    // The schema is handed out once: a second call gets UINT(-1) until another class or object is
    // read.
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return schema;
}

// ---- buffer ----

void CArchive::MakeRoom()
{
    CheckStoring();
    if (!m_pFile)
        Throw(CArchiveException::genericException);
    if (m_lpPutCur != m_lpBufStart)
        m_pFile->Write(m_lpBufStart, UINT(m_lpPutCur - m_lpBufStart));
    // The cursor goes back only after the write returned, so a write that throws leaves the
    // pending bytes in the buffer.
    m_lpPutCur = m_lpBufStart;
}

// Makes at least nBytes available in one piece, where nBytes may not exceed the buffer. With 3
// bytes unread, 8 wanted and a buffer of 4096, the 3 move to the front and up to 4093 are read
// behind them. Only one read is made, and if it leaves too few bytes endOfFile is thrown.
void CArchive::FillBuffer(UINT nBytes)
{
    CheckLoading();
    if (!m_pFile)
        Throw(CArchiveException::genericException);
    size_t have = size_t(m_lpGetMax - m_lpGetCur);
    std::memmove(m_lpBufStart, m_lpGetCur, have);
    m_lpGetCur = m_lpBufStart;
    m_lpGetMax = m_lpBufStart + have;
    if (have < nBytes && m_nFileRemaining > 0) {
        UINT n = m_pFile->Read(m_lpGetMax, UINT(m_nBufSize - have));
        m_lpGetMax += n;
        have += n;
        m_nFileRemaining = n < m_nFileRemaining ? m_nFileRemaining - n : 0;
        // An empty read is the end of the file, which is the only way to learn it when the length
        // was unknown.
        if (n == 0)
            m_nFileRemaining = 0;
    }
    if (have < nBytes)
        Throw(CArchiveException::endOfFile);
}

// Returns the number of bytes copied, which is less than nMax at the end of the file; no exception
// marks the short read, so callers compare the count.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        size_t inBuffer = size_t(m_lpGetMax - m_lpGetCur);
        if (inBuffer == 0) {
            if (m_nFileRemaining == 0)
                break;
            // This point is reached only with an empty buffer, so reading past it keeps the order.
            // With 100 bytes buffered, a buffer of 4096 and 10000 wanted, the 100 are copied first
            // and the other 9900 are read directly.
            if (nMax - done >= m_nBufSize) {
                // A large block goes straight from the file to the caller.
                UINT n = m_pFile->Read(out + done, nMax - done);
                done += n;
                m_nFileRemaining = n < m_nFileRemaining && n > 0 ? m_nFileRemaining - n : 0;
                break;
            }
            m_lpGetCur = m_lpGetMax = m_lpBufStart;
            UINT n = m_pFile->Read(m_lpBufStart, m_nBufSize);
            m_lpGetMax += n;
            // A read of 0 bytes must set the remainder to 0, or the loop would go on for ever on a
            // file of unknown length.
            m_nFileRemaining = n < m_nFileRemaining && n > 0 ? m_nFileRemaining - n : 0;
            continue;
        }
        size_t n = std::min<size_t>(inBuffer, nMax - done);
        std::memcpy(out + done, m_lpGetCur, n);
        m_lpGetCur += n;
        done += UINT(n);
    }
    return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    // What is pending goes out first, so the file keeps the order of the calls. After that a block
    // smaller than the buffer surely fits, and a larger one is written without being copied.
    if (size_t(m_lpPutMax - m_lpPutCur) < nMax) {
        MakeRoom();
        if (nMax >= m_nBufSize) {
            m_pFile->Write(in, nMax);
            return;
        }
    }
    std::memcpy(m_lpPutCur, in, nMax);
    m_lpPutCur += nMax;
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        MakeRoom();
        return;
    }
    // Give back what was read ahead, so the file stands right after the archive's last byte.
    if (m_lpGetMax != m_lpGetCur) {
        LONGLONG unread = LONGLONG(m_lpGetMax - m_lpGetCur);
        m_pFile->Seek(-unread, CFile::current);
        // The remainder grows by what the buffer gives up, so GetRemaining answers the same before
        // and after.
        m_nFileRemaining += ULONGLONG(unread);
    }
    m_lpGetCur = m_lpGetMax = m_lpBufStart;
}

void CArchive::Close()
{
    // A second Close does nothing, since Flush returns at once without a file. If Flush throws,
    // the file stays attached.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    // Pending bytes are dropped unwritten, and the CFile itself is not closed. Afterwards Read on
    // a loading archive returns 0 and FillBuffer throws.
    m_pFile = nullptr;
    m_lpGetCur = m_lpGetMax = m_lpPutCur = m_lpBufStart;
    m_nFileRemaining = 0;
}

ULONGLONG CArchive::GetRemaining() const
{
    ULONGLONG inBuffer = ULONGLONG(m_lpGetMax - m_lpGetCur);
    // The sum could wrap when the file's length is unknown, so it is tested by subtraction and
    // held at the maximum.
    return m_nFileRemaining > std::numeric_limits<ULONGLONG>::max() - inBuffer ? std::numeric_limits<ULONGLONG>::max()
                                                                               : inBuffer + m_nFileRemaining;
}

void CArchive::EnsureRemaining(ULONGLONG nBytes) const
{
    CheckLoading();
    if (nBytes > GetRemaining())
        Throw(CArchiveException::endOfFile);
}

// ---- counts and strings ----

DWORD_PTR CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    // A word of 0xFFFF announces a DWORD: 70000 is stored as 0xFFFF followed by 0x00011170.
    DWORD_PTR count = w;
    if (w == 0xFFFF) {
        DWORD d = 0;
        *this >> d;
        count = d;
    }
    // Every counted element takes at least one byte.
    EnsureRemaining(count);
    return count;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // 65535 itself takes the long form, because as a word it would be read as the announcement.
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else {
        if (dwCount > 0xFFFFFFFFu)
            Throw(CArchiveException::genericException);
        *this << WORD(0xFFFF) << DWORD(dwCount);
    }
}

ULONGLONG CArchive::ReadStringLength(bool& bUtf16)
{
    // The length widens step by step: a byte, after 0xFF a word, after 0xFFFF a DWORD, after
    // 0xFFFFFFFF eight bytes. The word 0xFFFE is no length but marks UTF-16, and the length then
    // starts afresh: 0xFF, 0xFFFE, 3 means three units, or six bytes.
    bUtf16 = false;
    for (;;) {
        BYTE b = 0;
        *this >> b;
        if (b < 0xFF)
            return b;
        WORD w = 0;
        *this >> w;
        if (w == 0xFFFE) {
            if (bUtf16) // the mark of UTF-16 text comes once
                Throw(CArchiveException::genericException);
            bUtf16 = true;
            continue;
        }
        if (w < 0xFFFF)
            return w;
        DWORD d = 0;
        *this >> d;
        if (d < 0xFFFFFFFFu)
            return d;
        ULONGLONG q = 0;
        *this >> q;
        return q;
    }
}

CString CArchive::ReadArchivedString()
{
    bool utf16 = false;
    ULONGLONG length = ReadStringLength(utf16);
    // The cap also keeps length * 2 within a UINT for the UTF-16 read below.
    if (length > (std::numeric_limits<ULONGLONG>::max() >> 1) || length > 0x7FFFFFFF)
        Throw(CArchiveException::endOfFile);
    // A damaged length is refused here, before a string of that size is allocated.
    EnsureRemaining(utf16 ? length * 2 : length);
    if (!utf16) {
        std::string bytes(size_t(length), '\0');
        if (Read(bytes.data(), UINT(length)) != length)
            Throw(CArchiveException::endOfFile);
        return CString(std::move(bytes));
    }
    std::u16string units(size_t(length), u'\0');
    if (Read(units.data(), UINT(length * 2)) != length * 2)
        Throw(CArchiveException::endOfFile);
    return CString(CodePage::FromUtf16(units));
}

void CArchive::WriteString(const CString& s)
{
    // Lengths of 0xFFFE and above skip the word form, since the reader takes 0xFFFE for the UTF-16
    // mark and 0xFFFF for a longer length. So 254 takes one byte, 300 takes 0xFF and a word, and
    // 65534 takes the DWORD form.
    const DWORD length = DWORD(s.GetLength());
    if (length < 0xFF) {
        *this << BYTE(length);
    } else if (length < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(length);
    } else {
        *this << BYTE(0xFF) << WORD(0xFFFF) << length;
    }
    Write(s.GetString(), length);
}

// ---- classes and objects ----

DWORD CArchive::AddLoadEntry(LoadEntry entry)
{
    if (m_loadArray.size() >= nMaxMapCount)
        Throw(CArchiveException::badIndex);
    // The position in the array is the index that tags in the file refer to, so entries are
    // appended and never removed.
    m_loadArray.push_back(entry);
    m_nMapCount = DWORD(m_loadArray.size());
    return m_nMapCount - 1;
}

DWORD CArchive::MapForStore(const void* p)
{
    if (m_nMapCount >= nMaxMapCount)
        Throw(CArchiveException::badIndex);
    DWORD index = m_nMapCount++;
    // The key is the bare address. An object must stay alive and in place while the archive
    // stores, or another one at the same address would be written as a reference to it.
    m_storeMap.emplace(p, index);
    return index;
}

void CArchive::WriteTag(DWORD index, bool bClass)
{
    // Small indexes fit in one word with the class bit in it; others follow wBigObjectTag as a
    // DWORD.
    if (index < wBigObjectTag)
        *this << WORD(bClass ? (wClassTag | index) : index);
    else
        *this << wBigObjectTag << DWORD(bClass ? (dwBigClassTag | index) : index);
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (!pClassRef || pClassRef->m_wSchema == NOT_SERIAL_SCHEMA)
        AfxThrowNotSupportedException();
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, true);
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    // The class gets its number after its description is written, just as ReadClass adds its entry
    // after loading one.
    MapForStore(pClassRef);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    WORD wTag = 0;
    *this >> wTag;
    DWORD obTag = 0;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (DWORD(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef || !pClassRef->IsSerializable())
            Throw(CArchiveException::badClass);
        // A class that reads only its own schema cannot take another one.
        if (nSchema != (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
            Throw(CArchiveException::badSchema);
        AddLoadEntry({LoadEntry::Class, pClassRef, nSchema});
    } else if (obTag & dwBigClassTag) {
        DWORD index = obTag & ~dwBigClassTag;
        // The index comes from the file; without the check of kind, an object's pointer could be
        // cast to a class.
        if (index >= m_loadArray.size() || m_loadArray[index].kind != LoadEntry::Class)
            Throw(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[index].p);
        nSchema = m_loadArray[index].schema;
    } else {
        // Without pObTag the caller can take only a class, so a reference to an object is an
        // error.
        if (!pObTag)
            Throw(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        Throw(CArchiveException::badClass);
    // The schema goes either to the caller or into m_nObjectSchema, where GetObjectSchema picks it
    // up after SerializeClass.
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, false);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // The object is numbered before its contents are written, so a cycle that leads back to it
    // ends in an index instead of endless recursion.
    MapForStore(pOb);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    // No requested class means a count of 0, which LoadObject takes as any class.
    return LoadObject(&pClassRefRequested, pClassRefRequested ? 1 : 0, false);
}

// For a caller that will own the result: a reference to an object loaded earlier is refused, so
// two owners cannot end up with the same pointer. Null is still allowed.
CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClassRefRequested)
{
    return LoadObject(&pClassRefRequested, pClassRefRequested ? 1 : 0, true);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* const* ppClassesAccepted, size_t count)
{
    return LoadObject(ppClassesAccepted, count, true);
}

CObject* CArchive::LoadObject(const CRuntimeClass* const* ppClassesAccepted, size_t count, bool bOwned)
{
    auto accepted = [&](const CRuntimeClass* pClass) {
        for (size_t i = 0; i < count; ++i)
            if (pClass->IsDerivedFrom(ppClassesAccepted[i]))
                return true;
        return count == 0;
    };
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(nullptr, &nSchema, &obTag);
    // The class is judged before an object of it is created.
    if (pClassRef && !accepted(pClassRef))
        Throw(CArchiveException::badClass);
    if (!pClassRef) {
        if (obTag >= m_loadArray.size())
            Throw(CArchiveException::badIndex);
        const LoadEntry& entry = m_loadArray[obTag];
        if (entry.kind == LoadEntry::Null)
            return nullptr;
        if (entry.kind != LoadEntry::Object || bOwned)
            Throw(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(entry.p);
        // An object first loaded for one caller may be of a class that this caller does not
        // accept, so a reference is checked as well.
        if (!accepted(pOb->GetRuntimeClass()))
            Throw(CArchiveException::badClass);
        return pOb;
    }

    // Each nested object recurses through Serialize, so the limit keeps a deeply nested file from
    // exhausting the stack.
    if (m_nDepth >= nMaxObjectDepth)
        Throw(CArchiveException::genericException);
    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        AfxThrowMemoryException();
    // Entered before Serialize, so that objects inside can refer back to this one and the numbers
    // match those WriteObject gave out.
    const DWORD index = AddLoadEntry({LoadEntry::Object, pOb, nSchema});
    // Objects nested in this one set the schema too, so the outer object's value is put back
    // afterwards, on failure as well.
    const UINT savedSchema = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    ++m_nDepth;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // Nobody else holds the half-read object: free it, and forget it and everything read inside
        // it, so that a later reference to any of them is a bad index and not a dangling pointer.
        --m_nDepth;
        m_nObjectSchema = savedSchema;
        for (DWORD i = index; i < m_loadArray.size(); ++i)
            if (m_loadArray[i].kind == LoadEntry::Object)
                m_loadArray[i] = {LoadEntry::Gone, nullptr, 0};
        delete pOb;
        throw;
    }
    --m_nDepth;
    m_nObjectSchema = savedSchema;
    return pOb;
}

// Numbers an object whose contents travel outside WriteObject and ReadObject, so that references
// to it resolve. Both directions must call it at the same point, or every later index shifts.
void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring()) {
        if (pOb && m_storeMap.find(pOb) == m_storeMap.end())
            MapForStore(pOb);
    } else {
        AddLoadEntry({pOb ? LoadEntry::Object : LoadEntry::Null, const_cast<CObject*>(pOb), 0});
    }
}

// ---- free operators ----

CArchive& operator<<(CArchive& ar, const CString& s)
{
    ar.WriteString(s);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& s)
{
    s = ar.ReadArchivedString();
    return ar;
}

CArchive& operator<<(CArchive& ar, const char* s)
{
    ar.WriteString(CString(s));
    return ar;
}

CArchive& operator<<(CArchive& ar, const COleDateTime& dt)
{
    return ar << LONG(dt.m_status) << dt.m_dt;
}

CArchive& operator>>(CArchive& ar, COleDateTime& dt)
{
    LONG status = 0;
    ar >> status >> dt.m_dt;
    // A status this system does not know is not passed on as a valid date, nor is a value outside
    // the dates it knows (or no number at all), whose parts would read as -1.
    dt.m_status = (status >= COleDateTime::valid && status <= COleDateTime::null) ? COleDateTime::DateTimeStatus(status)
                                                                                  : COleDateTime::invalid;
    // The value is tested by building a date from it; m_dt keeps what was read and only the status
    // changes.
    if (dt.m_status == COleDateTime::valid && COleDateTime(dt.m_dt).GetStatus() != COleDateTime::valid)
        dt.m_status = COleDateTime::invalid;
    return ar;
}

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb)
{
    // Any class is accepted here, so the caller must check the type, and the result may be null or
    // an object already returned before.
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}
