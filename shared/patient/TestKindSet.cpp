/*
 * Keeps the registered test kinds in one SQLite table, a prepared statement per call. Create sets
 * up the table and its unique index and must succeed before the other methods can work. Find fills
 * the public fields from a row, and Add writes those same fields back as a new row. Methods return
 * the raw SQLite code, so a lookup ends in SQLITE_ROW when it found something and SQLITE_DONE when
 * it did not.
 */
#include "patient/TestKindSet.h"

#include "patient/SqlStatement.h"

#include <sqlite3.h>

// Duplicates are deleted before the unique index is made, because SQLite refuses to build one over
// repeated values. With A, B and A under IDs 1, 2 and 3, row 3 goes.
int CTestKindSet::Create(sqlite3* db)
{
    int rc = CSqlStatement::Execute(db,
        "CREATE TABLE IF NOT EXISTS [TestKinds] ("
        "[ID] INTEGER PRIMARY KEY AUTOINCREMENT,"
        "[Application] TEXT CHECK (length(CAST([Application] AS BLOB)) <= 255),"
        "[Test Kind] TEXT NOT NULL CHECK (length(CAST([Test Kind] AS BLOB)) <= 255));");
    if (rc != SQLITE_OK)
        return rc;
    // The index keeps a kind from being registered twice. Once it exists, opening writes nothing.
    CSqlStatement index(db, "SELECT 1 FROM sqlite_master WHERE [type] = 'index' AND [name] = 'TestKindKey'");
    rc = index.Step();
    if (rc == SQLITE_ROW)
        return SQLITE_OK;
    // An error here, such as SQLITE_BUSY, must not be taken for a missing index.
    if (rc != SQLITE_DONE)
        return rc;
    // A database from before the index may hold a kind twice: the first registration stays.
    return CSqlStatement::Execute(db,
        "DELETE FROM [TestKinds] WHERE [ID] NOT IN (SELECT MIN([ID]) FROM [TestKinds] GROUP BY [Test Kind]);"
        "CREATE UNIQUE INDEX IF NOT EXISTS [TestKindKey] ON [TestKinds] ([Test Kind]);");
}

int CTestKindSet::Find(const CString& kind)
{
    CSqlStatement st(m_db, "SELECT [ID], [Application], [Test Kind] FROM [TestKinds] WHERE [Test Kind] = ? ORDER BY [ID]");
    st.Bind(1, kind);
    const int rc = st.Step();
    if (rc == SQLITE_ROW) {
        m_ID = long(st.Int(0));
        m_Application = st.Text(1);
        m_TestKind = st.Text(2);
    }
    return rc;
}

int CTestKindSet::ListKinds(CString& kinds)
{
    kinds.Empty();
    CSqlStatement st(m_db, "SELECT [Test Kind] FROM [TestKinds] ORDER BY [ID]");
    int rc;
    for (bool first = true; (rc = st.Step()) == SQLITE_ROW; first = false)
        kinds += (first ? "" : "\n") + st.Text(0);
    // After an error, kinds holds just the rows read before it.
    return rc;
}

int CTestKindSet::Add()
{
    CSqlStatement st(m_db, "INSERT INTO [TestKinds] ([Application], [Test Kind]) VALUES (?, ?)");
    st.Bind(1, m_Application);
    st.Bind(2, m_TestKind);
    const int rc = st.Step();
    if (rc == SQLITE_DONE)
        m_ID = long(sqlite3_last_insert_rowid(m_db));
    return rc;
}

int CTestKindSet::DeleteFirst(const CString& kind, bool& changed)
{
    CSqlStatement st(m_db, "DELETE FROM [TestKinds] WHERE [ID] = "
                           "(SELECT [ID] FROM [TestKinds] WHERE [Test Kind] = ? ORDER BY [ID] LIMIT 1)");
    st.Bind(1, kind);
    const int rc = st.Step();
    // sqlite3_changes keeps the count of an earlier statement when this one fails, so it counts
    // only after SQLITE_DONE.
    changed = rc == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    return rc;
}
