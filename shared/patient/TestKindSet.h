// CTestKindSet: the [TestKinds] table, the test kinds whose tests the database accepts. Results as
// in CPatientSet.
#pragma once

#include "core/String.h"

struct sqlite3;

class CTestKindSet {
public:
    explicit CTestKindSet(sqlite3* db) : m_db(db) {}

    static int Create(sqlite3* db);

    long m_ID = 0;
    CString m_Application;
    CString m_TestKind;

    int Find(const CString& kind);
    // The [Test Kind] of every row in the table's order, joined with "\n"; SQLITE_DONE on success.
    int ListKinds(CString& kinds);
    int Add();
    // Deletes the first row of that kind; 'changed' is false when there is none.
    int DeleteFirst(const CString& kind, bool& changed);

private:
    sqlite3* m_db;
};
