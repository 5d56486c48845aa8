// CPatientSet: the [Patients] table of the patient database, one row at a time in its fields.
// Each operation is one prepared statement and returns the SQLite result: SQLITE_ROW when a row
// was read, SQLITE_DONE when a statement ran (or found no row), SQLITE_BUSY when another
// connection holds the lock, another code on an error.
#pragma once

#include "core/DateTime.h"
#include "core/String.h"

#include <functional>

struct sqlite3;
class CPatientData;

class CPatientSet {
public:
    explicit CPatientSet(sqlite3* db) : m_db(db) {}

    // Creates the table and its "PatientKey" index when missing.
    static int Create(sqlite3* db);

    // Fields of the current row, in the table's column order.
    COleDateTime m_Born;
    CString m_FirstName;
    short m_Height = 0;
    CString m_Identifier;
    CString m_LastName;
    CString m_Sex;
    CString m_Notes;
    CString m_MiddleName;
    double m_Weight = 0.0;
    long m_PatientID = 0;

    void FromPatient(const CPatientData& patient);
    void ToPatient(CPatientData& patient) const;

    int FindByID(long id);
    // Every row, sorted by last name, first name and birth date in the order of their ranks
    // (rank 0 first); 'row' sees each row in the fields. SQLITE_DONE after the last row.
    int ForEachSorted(const int ranks[3], const std::function<void(const CPatientSet&)>& row);
    // Equality on the "PatientKey" index (last, first and middle name, birth date, sex).
    int Seek(const CPatientData& patient);
    // Adds the fields as a new row; m_PatientID becomes the id the database gave it.
    int Add();
    // Height, weight and identifier of row m_PatientID; 'changed' is false when there is no such row.
    int EditBody(bool& changed);
    // Deletes row 'id' and every test of that patient; 'changed' is false when there is no such row.
    int Delete(long id, bool& changed);

private:
    sqlite3* m_db;
};
