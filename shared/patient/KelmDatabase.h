// CKelmDatabase: the patient database of the library, a SQLite file with three tables: patients,
// the test kinds it accepts, and tests (each test file kept whole as a blob). No operation throws:
// each returns a TKelmDbResult.
//
// Changes run in a transaction. When another connection holds the write lock a change is tried
// again after a pause (5 attempts, 1000 ms apart, on the platform clock); a read is tried twice.
#pragma once

#include "core/DateTime.h"
#include "core/String.h"
#include "patient/KelmTestInfo.h"

#include <functional>
#include <vector>

struct sqlite3;
class CFile;
class CMemFile;
class CPatientData;
class CTestSet;

enum TKelmDbResult {
    kdbError = 0,             // a database error, or an operation that could not be carried out
    kdbDone = 1,
    kdbExists = 2,            // patient, test or test kind found
    kdbNotExist = 3,
    kdbAlreadyExists = 4,     // nothing added
    kdbNotFound = 5,
    kdbNotOpen = 6,
    kdbInvalidArgument = 7,
    kdbKindNotRegistered = 8,
    kdbPatientChosen = 9,     // a patient was chosen in the list dialog
};

class CKelmDatabase {
public:
    // Largest test file the database takes.
    static constexpr ULONGLONG MaxTestSize = 1048576;

    CKelmDatabase();
    virtual ~CKelmDatabase();
    CKelmDatabase(const CKelmDatabase&) = delete;
    CKelmDatabase& operator=(const CKelmDatabase&) = delete;

    // Opens the database file 'name' (a path of the system), creating it with its tables unless
    // read-only. 'exclusive' keeps other connections out while it is open. 'connect' is not used.
    BOOL Open(LPCTSTR name, BOOL exclusive = FALSE, BOOL readOnly = FALSE, LPCTSTR connect = "");
    // Asks for a database file in the file-open dialog. The answer may carry connect options after
    // a ';': 'path' gets what comes before the last ';', 'connect' the rest from that ';' on (empty
    // without one). 1 on OK, 0 when the user cancelled.
    static int QueryPath(CString& path, CString& connect);
    void Close();
    BOOL IsOpen() const { return m_db != nullptr; }

    static CString GetColNameTestID() { return "[Test ID]"; }
    static CString GetColNameTestKind() { return "[Test Kind]"; }
    static CString GetColNameTestDate() { return "[Date]"; }
    static CString GetColNamePatientID() { return "[Patient ID]"; }
    static CString GetColNameFirstName() { return "[First name]"; }
    static CString GetColNameLastName() { return "[Last name]"; }
    static CString GetColNameBorn() { return "[Born]"; }

    int GetPatient(long id, CPatientData* patient);
    int GetPatientID(CPatientData* patient, long& id);
    int HasPatient(CPatientData* patient);
    int SavePatient(CPatientData* patient);
    int UpdatePatient(CPatientData* patient);
    // Removes the patient together with the patient's tests.
    int RemovePatient(long id);
    int RemovePatient(CPatientData* patient);
    // Runs the patient list dialog on this database, starting at 'start' (may be null): a chosen
    // patient gives its id in *id and kdbPatientChosen, closing without a choice kdbDone, a failed
    // dialog kdbError.
    int ListPatients(long* id, CPatientData* start);
    // Every patient, sorted by last name, first name and birth date in the order of their ranks
    // (the column of rank 0 first).
    int GetAllPatients(const int columnRanks[3], std::vector<CPatientData>& patients);

    int GetTest(long testId, CMemFile* file);
    int GetTest(long testId, const char* path);
    int HasTest(long patientId, const char* kind, const COleDateTime& date);
    // The test is described by the patient's test information (kind and date).
    int SaveTest(CPatientData* patient, CFile* file);
    int UpdateTest(CPatientData* patient, CFile* file);
    int RemoveTest(long testId);
    // On kdbDone 'list' is a new array of 'count' entries that the caller deletes with delete[].
    int GetTestInfo(CKelmTestInfo& filter, CKelmTestInfo*& list, long& count);

    int IsTestKindRegistered(const char* kind);
    int RegisterTestKind(const char* kind, const char* application);
    int UnregisterTestKind(const char* kind);
    // The registered test kinds joined with "\n" (empty when none is registered).
    int GetTestKinds(CString& kinds);

protected:
    int SeekPatient(CPatientData* patient, long& id);
    int CheckSaveTestArgs(CPatientData* patient, CFile* file);
    // Checks a test to save (mustExist false) or to update (true), and fills the row's key and data.
    int PrepareTestRow(CPatientData* patient, CFile* file, bool mustExist, CTestSet& set);
    static bool IsTestKindValid(const char* kind);
    // The whole content of the file; false on a short read.
    static bool ReadWholeFile(CFile* file, std::vector<BYTE>& data);

    // Runs a read (a SQLite result) up to m_nOpenAttempts times while the database is busy.
    int TryToOpen(const std::function<int()>& read);
    // Runs a change (a SQLite result) in a transaction, up to m_nChangeAttempts times, pausing
    // m_nChangePause ms while another connection holds the write lock.
    int RunChange(const std::function<int()>& change);

    const int m_nChangeAttempts = 5;
    const DWORD m_nChangePause = 1000;
    const int m_nOpenAttempts = 2;

private:
    sqlite3* m_db = nullptr;
};
