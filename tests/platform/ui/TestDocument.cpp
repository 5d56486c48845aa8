/*
 * Stores and loads the test document: its name, then its record through the archive's object
 * support, which writes the numbers after their count. Reading must follow the same order as
 * writing.
 */
#include "TestDocument.h"

#include "core/Exceptions.h"

IMPLEMENT_SERIAL(CTestRecord, CObject, 1)
IMPLEMENT_SERIAL(CTestDoc, CDocument, 1)

void CTestRecord::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD(values.size());
        for (LONG v : values)
            ar << v;
    } else {
        DWORD count;
        ar >> count;
        // Each number takes four bytes: a count larger than the rest of the file is a bad file.
        if (count > 1000000)
            throw new CArchiveException(CArchiveException::badIndex);
        values.clear();
        for (DWORD i = 0; i < count; ++i) {
            LONG v;
            ar >> v;
            values.push_back(v);
        }
    }
}

void CTestDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name;
        // Fails after the name is written, so the archive is left with only a part of the
        // document.
        if (m_failWhileStoring)
            throw new CArchiveException(CArchiveException::genericException);
        ar << m_pRecord;
    } else {
        ar >> m_name;
        ar >> m_pRecord;
    }
}

void CTestDoc::DeleteContents()
{
    ++m_deleteContentsCalls;
    m_name.Empty();
    // The document owns its record; deleting null is harmless, so repeated calls work.
    delete m_pRecord;
    m_pRecord = nullptr;
}

void CTestDoc::Fill(const CString& name, LONG first, int count)
{
    // Frees the old record before a new one is made.
    DeleteContents();
    m_name = name;
    m_pRecord = new CTestRecord;
    for (int i = 0; i < count; ++i)
        m_pRecord->values.push_back(first + i);
}
