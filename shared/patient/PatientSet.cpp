/*
 * Moves patients between CPatientData and the database through one set of row fields. Reads select
 * the same column list and let ReadRow fill the fields; writes bind the fields to a statement.
 * FromPatient or ToPatient converts at either end. A typical save calls FromPatient and then Add,
 * or EditBody for a row whose m_PatientID is known. Results are passed on as SQLite codes, so the
 * caller decides about retries.
 */
#include "patient/PatientSet.h"

#include "patient/PatientData.h"
#include "patient/SqlStatement.h"

#include <sqlite3.h>

namespace {
// ReadRow addresses these columns by position, so a change of order here needs the same change
// there.
constexpr const char* Columns =
    "[Born], [First name], [Height], [Identifier], [Last name], [Sex], [Notes], [Middle name], [Weight], [Patient ID]";

// Call only after a step gave SQLITE_ROW. A NULL identifier or note arrives as an empty text, the
// reverse of BindTextOrNull.
void ReadRow(const CSqlStatement& st, CPatientSet& set)
{
    set.m_Born = COleDateTime(st.Double(0));
    set.m_FirstName = st.Text(1);
    set.m_Height = short(st.Int(2));
    set.m_Identifier = st.Text(3);
    set.m_LastName = st.Text(4);
    set.m_Sex = st.Text(5);
    set.m_Notes = st.Text(6);
    set.m_MiddleName = st.Text(7);
    set.m_Weight = st.Double(8);
    set.m_PatientID = long(st.Int(9));
}
} // namespace

int CPatientSet::Create(sqlite3* db)
{
    // Texts are limited to 255 bytes of the code page; AUTOINCREMENT keeps ids of deleted patients
    // from being given to new ones.
    return CSqlStatement::Execute(db,
        "CREATE TABLE IF NOT EXISTS [Patients] ("
        "[Patient ID] INTEGER PRIMARY KEY AUTOINCREMENT,"
        "[Born] REAL NOT NULL,"
        "[First name] TEXT NOT NULL CHECK (length(CAST([First name] AS BLOB)) <= 255),"
        "[Height] INTEGER CHECK ([Height] BETWEEN -32768 AND 32767),"
        "[Identifier] TEXT CHECK (length(CAST([Identifier] AS BLOB)) <= 255),"
        "[Last name] TEXT NOT NULL CHECK (length(CAST([Last name] AS BLOB)) <= 255),"
        "[Sex] TEXT NOT NULL CHECK ([Sex] IN ('F', 'M')),"
        "[Notes] TEXT CHECK (length(CAST([Notes] AS BLOB)) <= 255),"
        "[Middle name] TEXT NOT NULL DEFAULT '' CHECK (length(CAST([Middle name] AS BLOB)) <= 255),"
        "[Weight] REAL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS [PatientKey] ON [Patients] "
        "([Last name], [First name], [Middle name], [Born], [Sex]);");
}

// m_Notes keeps its earlier value, because a patient record has no notes to supply.
void CPatientSet::FromPatient(const CPatientData& patient)
{
    m_Born = patient.m_dateOfBirth;
    m_FirstName = patient.m_strFirstName;
    m_Height = short(patient.m_nHeight);
    m_Identifier = patient.m_strIdentifier;
    m_LastName = patient.m_strLastName;
    // GetSex yields "F" or "M", the two values that the table's CHECK accepts.
    m_Sex = patient.GetSex();
    m_MiddleName = patient.m_strMiddleName;
    m_Weight = patient.m_dWeight;
    m_PatientID = patient.m_lPatientID;
}

void CPatientSet::ToPatient(CPatientData& patient) const
{
    patient.m_lPatientID = m_PatientID;
    patient.m_strLastName = m_LastName;
    patient.m_strFirstName = m_FirstName;
    patient.m_strMiddleName = m_MiddleName;
    patient.m_dateOfBirth = m_Born;
    // Undoes the cast in FromPatient: a height of 65535 is held as -1, which the column's range
    // allows, and comes back as 65535.
    patient.m_nHeight = WORD(m_Height);
    patient.m_dWeight = m_Weight;
    patient.SetSex(m_Sex);
    patient.m_strIdentifier = m_Identifier;
}

int CPatientSet::FindByID(long id)
{
    CSqlStatement st(m_db, (CString("SELECT ") + Columns + " FROM [Patients] WHERE [Patient ID] = ?").GetString());
    st.Bind(1, (long long)id);
    const int rc = st.Step();
    // When no row is found the fields keep their previous content, so the caller must look at the
    // result before using them.
    if (rc == SQLITE_ROW)
        ReadRow(st, *this);
    return rc;
}

int CPatientSet::ForEachSorted(const int ranks[3], const std::function<void(const CPatientSet&)>& row)
{
    static const char* const sortColumns[3] = {"[Last name]", "[First name]", "[Born]"};
    CString order;
    // Builds the sort list rank by rank. Ranks {1, 0, 2} give first name, last name, birth date.
    // Equal ranks keep the column order, and a column whose rank is outside 0 to 2 is left out.
    for (int rank = 0; rank < 3; ++rank)
        for (int column = 0; column < 3; ++column)
            if (ranks[column] == rank)
                order += CString(order.IsEmpty() ? "" : ", ") + sortColumns[column];
    // With no usable rank, the last name keeps the ORDER BY clause well formed.
    if (order.IsEmpty())
        order = sortColumns[0];
    // The patient id settles ties, so equal rows come in the same order on each run.
    CSqlStatement st(m_db, (CString("SELECT ") + Columns + " FROM [Patients] ORDER BY " + order + ", [Patient ID]").GetString());
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        ReadRow(st, *this);
        // The callback gets this object itself, and the next row overwrites its fields, so it must
        // copy what it wants to keep. After an early end, such as SQLITE_BUSY, a new call starts
        // again at the first row.
        row(*this);
    }
    return rc;
}

int CPatientSet::Seek(const CPatientData& patient)
{
    // INDEXED BY makes the statement fail to prepare when the index is missing, instead of quietly
    // scanning the table; Step then returns that error.
    CSqlStatement st(m_db, (CString("SELECT ") + Columns +
                            " FROM [Patients] INDEXED BY [PatientKey] WHERE [Last name] = ? AND [First name] = ? AND "
                            "[Middle name] = ? AND [Born] = ? AND [Sex] = ?")
                               .GetString());
    st.Bind(1, patient.m_strLastName);
    st.Bind(2, patient.m_strFirstName);
    st.Bind(3, patient.m_strMiddleName);
    // The date is matched as an exact number of days: 1 January 1900 is 2.0, and the same day at
    // noon, 2.5, does not match it.
    st.Bind(4, double(DATE(patient.m_dateOfBirth)));
    st.Bind(5, patient.GetSex());
    const int rc = st.Step();
    if (rc == SQLITE_ROW)
        ReadRow(st, *this);
    return rc;
}

int CPatientSet::Add()
{
    // The id is left out so that the database assigns it; whatever m_PatientID held before is
    // ignored.
    CSqlStatement st(m_db, "INSERT INTO [Patients] ([Born], [First name], [Height], [Identifier], [Last name], [Sex], "
                           "[Notes], [Middle name], [Weight]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.Bind(1, double(DATE(m_Born)));
    st.Bind(2, m_FirstName);
    st.Bind(3, (long long)m_Height);
    st.BindTextOrNull(4, m_Identifier);
    st.Bind(5, m_LastName);
    st.Bind(6, m_Sex);
    st.BindTextOrNull(7, m_Notes);
    st.Bind(8, m_MiddleName);
    st.Bind(9, m_Weight);
    const int rc = st.Step();
    // A refused row, such as a duplicate of the unique key, leaves m_PatientID unchanged.
    if (rc == SQLITE_DONE)
        m_PatientID = long(sqlite3_last_insert_rowid(m_db));
    return rc;
}

int CPatientSet::EditBody(bool& changed)
{
    // The columns of the unique key are not touched, so this update cannot collide with another
    // patient.
    CSqlStatement st(m_db, "UPDATE [Patients] SET [Height] = ?, [Weight] = ?, [Identifier] = ? WHERE [Patient ID] = ?");
    st.Bind(1, (long long)m_Height);
    st.Bind(2, m_Weight);
    st.BindTextOrNull(3, m_Identifier);
    st.Bind(4, (long long)m_PatientID);
    const int rc = st.Step();
    // The count covers matched rows, so writing identical values still sets 'changed'. It is
    // looked at only after SQLITE_DONE, because a failed statement leaves the count of an earlier
    // one.
    changed = rc == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    return rc;
}

int CPatientSet::Delete(long id, bool& changed)
{
    changed = false;
    // The tests go with their patient, so that they can never be listed under another one.
    CSqlStatement tests(m_db, "DELETE FROM [Tests] WHERE [Patient ID] = ?");
    tests.Bind(1, (long long)id);
    int rc = tests.Step();
    // If the tests cannot be deleted the patient row stays, and 'changed' remains false.
    if (rc != SQLITE_DONE)
        return rc;
    CSqlStatement row(m_db, "DELETE FROM [Patients] WHERE [Patient ID] = ?");
    row.Bind(1, (long long)id);
    rc = row.Step();
    // The count refers to the latest delete, so the tests removed above do not affect it.
    changed = rc == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    return rc;
}
