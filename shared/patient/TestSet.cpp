/*
 * Stores and finds tests in one SQLite table, where patient, kind and date together identify a
 * test. The public fields act as the record: FindByID fills them, while Add and ReplaceData read
 * them, so the caller sets them first. Seek and List answer which tests exist without reading
 * their data. Methods return the last SQLite code and leave the fields as they were when no row is
 * found.
 */
#include "patient/TestSet.h"

#include "patient/SqlStatement.h"

#include <sqlite3.h>

int CTestSet::Create(sqlite3* db)
{
    // The kind is cast to BLOB so that length counts bytes, not characters. The data must hold 1
    // to 1048576 bytes, so an insert or update with an empty or larger blob fails with a
    // constraint error.
    return CSqlStatement::Execute(db,
        "CREATE TABLE IF NOT EXISTS [Tests] ("
        "[Test ID] INTEGER PRIMARY KEY AUTOINCREMENT,"
        "[Date] REAL NOT NULL,"
        "[Test Kind] TEXT NOT NULL CHECK (length(CAST([Test Kind] AS BLOB)) <= 255),"
        "[Patient ID] INTEGER NOT NULL REFERENCES [Patients] ([Patient ID]),"
        "[Data] BLOB NOT NULL CHECK (length([Data]) BETWEEN 1 AND 1048576));"
        "CREATE UNIQUE INDEX IF NOT EXISTS [TestKey] ON [Tests] ([Patient ID], [Test Kind], [Date]);");
}

int CTestSet::Seek(long patientId, const CString& kind, const COleDateTime& date)
{
    // INDEXED BY makes the preparation fail if the index is gone, instead of quietly scanning the
    // whole table.
    CSqlStatement st(m_db, "SELECT [Test ID] FROM [Tests] INDEXED BY [TestKey] "
                           "WHERE [Patient ID] = ? AND [Test Kind] = ? AND [Date] = ?");
    st.Bind(1, (long long)patientId);
    st.Bind(2, kind);
    // The date is compared as a double for exact equality, so it must be the very value that was
    // stored; a time off by a fraction of a second finds nothing.
    st.Bind(3, double(DATE(date)));
    const int rc = st.Step();
    if (rc == SQLITE_ROW)
        m_TestID = long(st.Int(0));
    return rc;
}

int CTestSet::FindByID(long testId)
{
    CSqlStatement st(m_db, "SELECT [Date], [Test Kind], [Test ID], [Patient ID], [Data] FROM [Tests] WHERE [Test ID] = ?");
    st.Bind(1, (long long)testId);
    const int rc = st.Step();
    if (rc == SQLITE_ROW) {
        m_Date = COleDateTime(st.Double(0));
        m_TestKind = st.Text(1);
        m_TestID = long(st.Int(2));
        m_PatientID = long(st.Int(3));
        m_Data = st.Blob(4);
    }
    return rc;
}

int CTestSet::Add()
{
    CSqlStatement st(m_db, "INSERT INTO [Tests] ([Date], [Test Kind], [Patient ID], [Data]) VALUES (?, ?, ?, ?)");
    st.Bind(1, double(DATE(m_Date)));
    st.Bind(2, m_TestKind);
    st.Bind(3, (long long)m_PatientID);
    st.Bind(4, m_Data);
    const int rc = st.Step();
    if (rc == SQLITE_DONE)
        m_TestID = long(sqlite3_last_insert_rowid(m_db));
    return rc;
}

int CTestSet::ReplaceData(bool& changed)
{
    // The key fields select the row and m_TestID is not consulted, so a stale id has no effect
    // here.
    CSqlStatement st(m_db, "UPDATE [Tests] SET [Data] = ? WHERE [Test ID] = (SELECT [Test ID] FROM [Tests] "
                           "WHERE [Patient ID] = ? AND [Test Kind] = ? AND [Date] = ? ORDER BY [Test ID] LIMIT 1)");
    st.Bind(1, m_Data);
    st.Bind(2, (long long)m_PatientID);
    st.Bind(3, m_TestKind);
    st.Bind(4, double(DATE(m_Date)));
    const int rc = st.Step();
    changed = rc == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    return rc;
}

int CTestSet::Delete(long testId, bool& changed)
{
    CSqlStatement st(m_db, "DELETE FROM [Tests] WHERE [Test ID] = ?");
    st.Bind(1, (long long)testId);
    const int rc = st.Step();
    changed = rc == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    return rc;
}

int CTestSet::List(const CKelmTestInfo& filter, std::vector<CKelmTestInfo>& rows)
{
    // Every part of the filter is a fixed condition whose value is bound; a part that is not set
    // binds values that make its condition true.
    CSqlStatement st(m_db, "SELECT [Patient ID], [Test ID], [Test Kind], [Date] FROM [Tests] WHERE "
                           "(? <= 0 OR [Patient ID] = ?) AND (? <= 0 OR [Test ID] = ?) AND "
                           "(? = '' OR [Test Kind] = ?) AND (? = 0 OR [Date] = ?) "
                           "ORDER BY [Patient ID], [Test Kind], [Date]");
    // The flag, not the date value, decides whether the date filters: parameter 8 is bound either
    // way, but with 0 in parameter 7 the condition is already true. Likewise patient 7 with test
    // id 0 gives every test of patient 7.
    const bool dateSet = filter.m_date.GetStatus() == COleDateTime::valid;
    st.Bind(1, (long long)filter.m_lPatientID);
    st.Bind(2, (long long)filter.m_lPatientID);
    st.Bind(3, (long long)filter.m_lTestID);
    st.Bind(4, (long long)filter.m_lTestID);
    st.Bind(5, filter.m_strTestKind);
    st.Bind(6, filter.m_strTestKind);
    st.Bind(7, (long long)(dateSet ? 1 : 0));
    st.Bind(8, double(DATE(filter.m_date)));
    rows.clear();
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        CKelmTestInfo row;
        row.m_lPatientID = long(st.Int(0));
        row.m_lTestID = long(st.Int(1));
        row.m_strTestKind = st.Text(2);
        row.m_date = COleDateTime(st.Double(3));
        rows.push_back(row);
    }
    // SQLITE_DONE means the list is complete; after any other code, rows holds only what was read
    // before the error.
    return rc;
}
