/*
 * Keeps patients, test kinds and tests through one SQLite connection, m_db, and turns SQLite
 * results into TKelmDbResult values. An operation typically checks its arguments and the open
 * state, then runs a statement of a set object through TryToOpen for a read or RunChange for a
 * change. Both may call the function they are given more than once, so it must start afresh each
 * time. Storing a test builds on the other operations: its kind must be registered, its patient is
 * saved first to get an id, and HasTest decides whether the row may be added or replaced.
 */
#include "patient/KelmDatabase.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/MemFile.h"
#include "core/Paths.h"
#include "parameters/TestInfo.h"
#include "patient/DlgPatientList.h"
#include "patient/PatientData.h"
#include "patient/PatientSet.h"
#include "patient/SqlStatement.h"
#include "patient/TestKindSet.h"
#include "patient/TestSet.h"
#include "ui/FileDialog.h"
#include "utilities/Files.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace {
bool IsBusy(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// A read's SQLite result as found, not found or error.
int FoundResult(int rc, int found, int notFound)
{
    // A read that is still busy after its last attempt ends up as kdbError too.
    return rc == SQLITE_ROW ? found : rc == SQLITE_DONE ? notFound : kdbError;
}

// A change's SQLite result: done, no such row, or error.
int ChangeResult(int rc, bool changed)
{
    return rc != SQLITE_DONE ? kdbError : changed ? kdbDone : kdbNotFound;
}
} // namespace

CKelmDatabase::CKelmDatabase() = default;

CKelmDatabase::~CKelmDatabase()
{
    Close();
}

BOOL CKelmDatabase::Open(LPCTSTR name, BOOL exclusive, BOOL readOnly, LPCTSTR /*connect*/)
{
    // The earlier connection goes first, so a failed Open leaves the object closed, not on the old
    // database.
    Close();
    if (!name || !*name)
        return FALSE;
    const std::string path = Paths::ToHost(name);
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX gives the connection no lock of its own, so two threads must not use it
    // at the same time.
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return FALSE;
    }
    // Waiting for a lock is the business of the retry loops, so SQLite itself never waits.
    sqlite3_busy_timeout(db, 0);
    // SQLite keeps this setting per connection, so it has to be made at every Open for foreign
    // keys to be enforced.
    bool ok = CSqlStatement::Execute(db, "PRAGMA foreign_keys = ON") == SQLITE_OK;
    if (exclusive)
        ok = ok && CSqlStatement::Execute(db, "PRAGMA locking_mode = EXCLUSIVE") == SQLITE_OK;
    // A read-only connection cannot create tables, so they must already be in the file.
    if (!readOnly)
        ok = ok && CPatientSet::Create(db) == SQLITE_OK && CTestKindSet::Create(db) == SQLITE_OK &&
             CTestSet::Create(db) == SQLITE_OK;
    if (!ok) {
        sqlite3_close(db);
        return FALSE;
    }
    // Set only once everything has succeeded, so IsOpen is not true for a half-prepared
    // connection.
    m_db = db;
    return TRUE;
}

int CKelmDatabase::QueryPath(CString& path, CString& connect)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.*)|*.*||");
    if (dialog.DoModal() != IDOK)
        return 0;
    const CString chosen = dialog.GetPathName();
    // For example, "a.db;X=1" gives the path "a.db" and the connect text ";X=1".
    const int separator = chosen.ReverseFind(';');
    path = separator < 0 ? chosen : chosen.Left(separator);
    connect = separator < 0 ? CString() : chosen.Mid(separator);
    return 1;
}

void CKelmDatabase::Close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

int CKelmDatabase::TryToOpen(const std::function<int()>& read)
{
    // Starting as busy lets the first attempt run. The second follows without a pause, and any
    // result other than busy ends the loop.
    int rc = SQLITE_BUSY;
    for (int attempt = 0; attempt < m_nOpenAttempts && IsBusy(rc); ++attempt)
        rc = read();
    return rc;
}

int CKelmDatabase::RunChange(const std::function<int()>& change)
{
    // Five attempts have four pauses between them, so a change blocked throughout gives up after
    // about 4 seconds of waiting.
    for (int attempt = 0; attempt < m_nChangeAttempts; ++attempt) {
        // The pause runs on the platform clock; an interface thread goes on serving the messages
        // sent to it meanwhile.
        if (attempt > 0)
            Kernel::Wait({}, false, m_nChangePause);
        // Takes the write lock at the start, so a competing writer is noticed before the change
        // has run and there is nothing to roll back.
        int rc = CSqlStatement::Execute(m_db, "BEGIN IMMEDIATE");
        if (IsBusy(rc))
            continue;
        if (rc != SQLITE_OK)
            return rc;
        rc = change();
        // A change may end with either code. Success is reported below as SQLITE_DONE in both
        // cases, so callers compare with that alone.
        if (rc == SQLITE_DONE || rc == SQLITE_OK) {
            const int commit = CSqlStatement::Execute(m_db, "COMMIT");
            if (commit == SQLITE_OK)
                return SQLITE_DONE;
            // A commit can be busy as well; the change is then rolled back and run again from the
            // start.
            rc = commit;
        }
        // Without this the transaction could stay open, and the BEGIN of the next attempt or the
        // next change would fail.
        CSqlStatement::Execute(m_db, "ROLLBACK");
        if (!IsBusy(rc))
            return rc;
    }
    return SQLITE_BUSY;
}

// ---- patients ----

int CKelmDatabase::GetPatient(long id, CPatientData* patient)
{
    if (id <= 0 || !patient)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CPatientSet set(m_db);
    const int rc = TryToOpen([&] { return set.FindByID(id); });
    if (rc == SQLITE_ROW)
        set.ToPatient(*patient);
    return FoundResult(rc, kdbDone, kdbNotFound);
}

// Finds the patient by its data, not by its id. 'id' is written only when a row is found. The open
// state and a null patient are checked by GetPatientID before it calls this.
int CKelmDatabase::SeekPatient(CPatientData* patient, long& id)
{
    if (!patient->Valid())
        return kdbError;
    CPatientSet set(m_db);
    const int rc = TryToOpen([&] { return set.Seek(*patient); });
    if (rc == SQLITE_ROW)
        id = set.m_PatientID;
    return FoundResult(rc, kdbDone, kdbNotFound);
}

int CKelmDatabase::GetPatientID(CPatientData* patient, long& id)
{
    if (!patient || !patient->Valid())
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    return SeekPatient(patient, id);
}

int CKelmDatabase::HasPatient(CPatientData* patient)
{
    long id = 0;
    // A null patient ends in the default branch, so the pointer is used only after it has been
    // checked. Invalid arguments and a closed database both become kdbError here.
    switch (GetPatientID(patient, id)) {
    case kdbDone:
        patient->m_lPatientID = id;
        return kdbExists;
    case kdbNotFound:
        return kdbNotExist;
    default:
        return kdbError;
    }
}

int CKelmDatabase::SavePatient(CPatientData* patient)
{
    if (!patient || !patient->Valid())
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    // The check and the insert run in one write transaction, so two programs saving the same
    // patient at once save one.
    CPatientSet set(m_db);
    bool exists = false;
    const int rc = RunChange([&] {
        const int found = set.Seek(*patient);
        exists = found == SQLITE_ROW;
        // An existing row needs no insert and is passed on as success, which commits an empty
        // transaction. A real error goes back as it is, so that a busy result leads to another
        // attempt.
        if (found != SQLITE_DONE)
            return exists ? SQLITE_DONE : found;
        set.FromPatient(*patient);
        return set.Add();
    });
    if (rc != SQLITE_DONE)
        return kdbError;
    // The set holds the id of the row found or added, so the caller's patient gets it on
    // kdbAlreadyExists too.
    patient->m_lPatientID = set.m_PatientID;
    return exists ? kdbAlreadyExists : kdbDone;
}

int CKelmDatabase::UpdatePatient(CPatientData* patient)
{
    if (!patient || !patient->Valid())
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    long id = 0;
    const int found = GetPatientID(patient, id);
    // Updating an unknown patient adds it.
    if (found == kdbNotFound)
        return SavePatient(patient);
    if (found != kdbDone)
        return found;
    CPatientSet set(m_db);
    set.FromPatient(*patient);
    // The row to change is the one just found, whatever id the patient object carries.
    set.m_PatientID = id;
    bool changed = false;
    const int rc = RunChange([&] { return set.EditBody(changed); });
    // The lookup and the change are separate steps. If another connection removes the row in
    // between, nothing is changed and the result is kdbError.
    if (rc != SQLITE_DONE || !changed)
        return kdbError;
    patient->m_lPatientID = id;
    return kdbDone;
}

int CKelmDatabase::RemovePatient(long id)
{
    if (id <= 0)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CPatientSet set(m_db);
    bool changed = false;
    const int rc = RunChange([&] { return set.Delete(id, changed); });
    return ChangeResult(rc, changed);
}

int CKelmDatabase::RemovePatient(CPatientData* patient)
{
    long id = 0;
    const int found = GetPatientID(patient, id);
    // A failed lookup is passed on unchanged, so an unknown patient gives kdbNotFound.
    return found == kdbDone ? RemovePatient(id) : found;
}

// ---- tests ----

bool CKelmDatabase::IsTestKindValid(const char* kind)
{
    if (!kind || !*kind)
        return false;
    const size_t n = std::strlen(kind);
    // Spaces inside a kind are accepted, at either end they are not: "A B" passes, " AB" fails.
    // The casts are needed because isspace is undefined for negative char values.
    return !std::isspace(static_cast<unsigned char>(kind[0])) && !std::isspace(static_cast<unsigned char>(kind[n - 1]));
}

bool CKelmDatabase::ReadWholeFile(CFile* file, std::vector<BYTE>& data)
{
    try {
        data.resize(size_t(file->GetLength()));
        file->SeekToBegin();
        // Reads from the start wherever the file stood. PrepareTestRow has already limited the
        // size to MaxTestSize, so the cast to UINT loses nothing.
        return file->Read(data.data(), UINT(data.size())) == data.size();
    } catch (CException* e) {
        // These exceptions are thrown as pointers, and the handler that ends one has to free it.
        e->Delete();
        return false;
    }
}

// The patient is saved as the last step, so a test refused for its kind, date or size adds no
// patient.
int CKelmDatabase::CheckSaveTestArgs(CPatientData* patient, CFile* file)
{
    if (!patient || !file || !patient->GetTestInfo() || !patient->Valid())
        return kdbInvalidArgument;
    const CTestInfo* info = patient->GetTestInfo();
    if (!IsTestKindValid(info->m_strTestKind) || info->m_testDate.GetStatus() != COleDateTime::valid)
        return kdbInvalidArgument;
    const int registered = IsTestKindRegistered(info->m_strTestKind);
    if (registered == kdbNotExist)
        return kdbKindNotRegistered;
    if (registered != kdbExists)
        return registered;
    const ULONGLONG size = file->GetLength();
    // An empty file is refused; one of exactly 1048576 bytes is still accepted.
    if (size == 0 || size > MaxTestSize)
        return kdbInvalidArgument;
    const int saved = SavePatient(patient);
    // A patient already stored is as good as a new one here: either way the patient object now
    // carries the id the test row needs.
    return saved == kdbDone || saved == kdbAlreadyExists ? kdbDone : saved;
}

int CKelmDatabase::HasTest(long patientId, const char* kind, const COleDateTime& date)
{
    if (patientId <= 0 || !IsTestKindValid(kind) || date.GetStatus() != COleDateTime::valid)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CTestSet set(m_db);
    return FoundResult(TryToOpen([&] { return set.Seek(patientId, kind, date); }), kdbExists, kdbNotExist);
}

int CKelmDatabase::PrepareTestRow(CPatientData* patient, CFile* file, bool mustExist, CTestSet& set)
{
    const int checked = CheckSaveTestArgs(patient, file);
    if (checked != kdbDone)
        return checked;
    const CTestInfo* info = patient->GetTestInfo();
    const int has = HasTest(patient->m_lPatientID, info->m_strTestKind, info->m_testDate);
    // The unwanted answer gets its own result: a test to add that exists gives kdbAlreadyExists, a
    // test to update that does not gives kdbNotFound. Anything else but the wanted answer is an
    // error and is passed on below.
    if (has == (mustExist ? kdbNotExist : kdbExists))
        return mustExist ? kdbNotFound : kdbAlreadyExists;
    if (has != (mustExist ? kdbExists : kdbNotExist))
        return has;
    set.m_PatientID = patient->m_lPatientID;
    set.m_TestKind = info->m_strTestKind;
    set.m_Date = info->m_testDate;
    return ReadWholeFile(file, set.m_Data) ? kdbDone : kdbError;
}

int CKelmDatabase::SaveTest(CPatientData* patient, CFile* file)
{
    // m_db may still be null here. PrepareTestRow then fails in its argument checks or with
    // kdbNotOpen from IsTestKindRegistered, before the set is used.
    CTestSet set(m_db);
    const int prepared = PrepareTestRow(patient, file, false, set);
    if (prepared != kdbDone)
        return prepared;
    return RunChange([&] { return set.Add(); }) == SQLITE_DONE ? kdbDone : kdbError;
}

int CKelmDatabase::UpdateTest(CPatientData* patient, CFile* file)
{
    CTestSet set(m_db);
    const int prepared = PrepareTestRow(patient, file, true, set);
    if (prepared != kdbDone)
        return prepared;
    bool changed = false;
    const int rc = RunChange([&] { return set.ReplaceData(changed); });
    // No changed row means the test vanished after the check, which counts as an error.
    return rc == SQLITE_DONE && changed ? kdbDone : kdbError;
}

int CKelmDatabase::GetTest(long testId, CMemFile* file)
{
    if (!file)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CTestSet set(m_db);
    const int rc = TryToOpen([&] { return set.FindByID(testId); });
    if (rc != SQLITE_ROW)
        return FoundResult(rc, kdbDone, kdbNotFound);
    try {
        file->SeekToBegin();
        file->Write(set.m_Data.data(), UINT(set.m_Data.size()));
        // Cuts off what is left of longer earlier content. The file position stays at the end, so
        // a reader has to seek back first.
        file->SetLength(set.m_Data.size());
    } catch (CException* e) {
        e->Delete();
        return kdbError;
    }
    return kdbDone;
}

int CKelmDatabase::GetTest(long testId, const char* path)
{
    if (!path)
        return kdbInvalidArgument;
    const CString target(path);
    const int slash = target.ReverseFind('\\');
    // The path must end in a file name. For "C:\data\t.bin" the last backslash is at 7, so the
    // folder to create is "C:\data\"; a bare file name gives -1 and needs no folder.
    if (target.IsEmpty() || slash == target.GetLength() - 1)
        return kdbInvalidArgument;
    if (slash >= 0 && !CreateDir(target.Left(slash + 1)))
        return kdbInvalidArgument;
    // The test is fetched into memory first, so an existing target file is left alone when the
    // test cannot be read.
    CMemFile data(16 * 1024);
    const int got = GetTest(testId, &data);
    if (got != kdbDone)
        return got;
    const ULONGLONG size = data.GetLength();
    std::unique_ptr<BYTE[]> bytes(new BYTE[size_t(size)]);
    data.SeekToBegin();
    data.Read(bytes.get(), UINT(size));
    // A test file holds personal data: written whole, with the mode of every test file.
    return FileSystem::WriteFileAtomic(target, bytes.get(), size_t(size)) ? kdbDone : kdbError;
}

int CKelmDatabase::RemoveTest(long testId)
{
    if (testId <= 0)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CTestSet set(m_db);
    bool changed = false;
    const int rc = RunChange([&] { return set.Delete(testId, changed); });
    return ChangeResult(rc, changed);
}

int CKelmDatabase::GetTestInfo(CKelmTestInfo& filter, CKelmTestInfo*& list, long& count)
{
    // Set before any check, so the caller may use delete[] on the list whatever the result.
    list = nullptr;
    count = 0;
    // Zero ids and a null date are accepted, so a filter may leave fields unset, as the patient's
    // tests dialog does with the test id and date.
    if (filter.m_lPatientID < 0 || filter.m_lTestID < 0 ||
        (filter.m_date.GetStatus() != COleDateTime::valid && filter.m_date.GetStatus() != COleDateTime::null))
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CTestSet set(m_db);
    std::vector<CKelmTestInfo> rows;
    const int rc = TryToOpen([&] { return set.List(filter, rows); });
    // A complete listing ends with SQLITE_DONE even without rows, so an empty result is told apart
    // by the vector below.
    if (rc != SQLITE_DONE)
        return kdbError;
    if (rows.empty())
        return kdbNotFound;
    list = new CKelmTestInfo[rows.size()];
    for (size_t i = 0; i < rows.size(); ++i)
        list[i] = rows[i];
    count = long(rows.size());
    return kdbDone;
}

// ---- test kinds ----

int CKelmDatabase::IsTestKindRegistered(const char* kind)
{
    if (!IsTestKindValid(kind))
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CTestKindSet set(m_db);
    return FoundResult(TryToOpen([&] { return set.Find(kind); }), kdbExists, kdbNotExist);
}

int CKelmDatabase::RegisterTestKind(const char* kind, const char* application)
{
    if (!IsTestKindValid(kind) || !application)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    // The check and the insert run in one write transaction, so two programs registering the same
    // kind at once register it once.
    CTestKindSet set(m_db);
    bool exists = false;
    const int rc = RunChange([&] {
        const int found = set.Find(kind);
        exists = found == SQLITE_ROW;
        // As in SavePatient, a kind already there counts as success with nothing to add, and
        // errors go back to RunChange, which retries the busy ones.
        if (found != SQLITE_DONE)
            return exists ? SQLITE_DONE : found;
        set.m_TestKind = kind;
        set.m_Application = application;
        return set.Add();
    });
    if (rc != SQLITE_DONE)
        return kdbError;
    return exists ? kdbAlreadyExists : kdbDone;
}

int CKelmDatabase::UnregisterTestKind(const char* kind)
{
    // Only null is refused, not a kind that breaks the naming rule; such a kind is simply looked
    // for.
    if (!kind)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CTestKindSet set(m_db);
    bool changed = false;
    const int rc = RunChange([&] { return set.DeleteFirst(kind, changed); });
    return ChangeResult(rc, changed);
}

// ---- listings of the patient dialogs ----

int CKelmDatabase::ListPatients(long* id, CPatientData* start)
{
    if (!id)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CDlgPatientList dialog(this, start);
    const INT_PTR result = dialog.DoModal();
    // OK without a chosen patient falls through to kdbDone, and *id keeps its value.
    if (result == IDOK && dialog.GetChosenID() > 0) {
        *id = dialog.GetChosenID();
        return kdbPatientChosen;
    }
    // DoModal gives -1 or IDABORT when the dialog could not be shown or was aborted, not when the
    // user closed it.
    return result == -1 || result == IDABORT ? kdbError : kdbDone;
}

int CKelmDatabase::GetAllPatients(const int columnRanks[3], std::vector<CPatientData>& patients)
{
    if (!columnRanks)
        return kdbInvalidArgument;
    if (!IsOpen())
        return kdbNotOpen;
    CPatientSet set(m_db);
    const int rc = TryToOpen([&] {
        // Cleared on each attempt, since a busy one may already have delivered rows that would
        // otherwise appear twice.
        patients.clear();
        // The ranks belong to last name, first name and birth date in that order: {1, 0, 2} sorts
        // by first name, then last name, then birth date.
        return set.ForEachSorted(columnRanks, [&](const CPatientSet& row) {
            CPatientData patient;
            row.ToPatient(patient);
            patients.push_back(patient);
        });
    });
    // A database without patients gives kdbDone and an empty vector, not kdbNotFound as
    // GetTestInfo would.
    return rc == SQLITE_DONE ? kdbDone : kdbError;
}

int CKelmDatabase::GetTestKinds(CString& kinds)
{
    if (!IsOpen())
        return kdbNotOpen;
    CTestKindSet set(m_db);
    const int rc = TryToOpen([&] { return set.ListKinds(kinds); });
    return rc == SQLITE_DONE ? kdbDone : kdbError;
}
