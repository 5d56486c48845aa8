// A document of the document tests: a title text and a record object with a list of numbers,
// stored through the archive's object map like the program's test files.
#pragma once

#include "core/Archive.h"
#include "core/String.h"
#include "ui/Document.h"

#include <vector>

class CTestRecord : public CObject {
    DECLARE_SERIAL(CTestRecord)
public:
    void Serialize(CArchive& ar) override;
    std::vector<LONG> values;
};

class CTestDoc : public CDocument {
    DECLARE_SERIAL(CTestDoc)
public:
    ~CTestDoc() override { DeleteContents(); }
    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    // Fills the document with 'count' numbers from 'first' on.
    void Fill(const CString& name, LONG first, int count);

    CString m_name;
    CTestRecord* m_pRecord = nullptr;
    int m_deleteContentsCalls = 0;
    // Makes Serialize fail half-way while storing, as a failing object would.
    bool m_failWhileStoring = false;
};
