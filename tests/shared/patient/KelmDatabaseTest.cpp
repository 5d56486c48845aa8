/*
 * Checks the patient database through the result codes of its calls and through what can be read
 * back afterwards. The fixture opens a new database file in a temporary folder for each test, and
 * small helpers make patients, test information and file contents with known values. Patients and
 * test kinds come first, since a test can be saved only for a registered kind. Later tests hold
 * SQLite's write lock from a second connection or run a second process, with a virtual clock in
 * place of real pauses. The last ones replace the file dialog to check how a chosen path is split
 * and opened.
 */
#include "patient/KelmDatabase.h"

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/MemFile.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "ui/FileDialog.h"
#include "ui/UiHooks.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Shared by the test records, so that patient and kind alone tell them apart; a test one second
// later counts as a different one.
const COleDateTime TestDate(2004, 3, 3, 9, 5, 7);

// Two calls with the same names describe the same patient, which the tests for duplicates rely on.
// The name is not checked here, so a refused one can be made on purpose: "Kowalski" is accepted by
// the database, "kowalski" is not.
CPatientData Patient(const char* last, const char* first = "Jan")
{
    CPatientData p;
    p.m_strLastName = last;
    p.m_strFirstName = first;
    p.m_dateOfBirth.SetDate(1960, 7, 5);
    p.m_nHeight = 180;
    p.m_dWeight = 80.5;
    return p;
}

// The patient with test information of 'kind' on TestDate.
CPatientData PatientWithTest(const char* last, const char* kind = "Torvi_Online")
{
    CPatientData p = Patient(last);
    // Handed over to the patient below; the tests never delete it.
    auto* info = new CTestInfo;
    info->m_strTestKind = kind;
    info->m_testDate = TestDate;
    p.SetTestInfo(info);
    return p;
}

// A memory file of n bytes counting up from 'seed'.
std::unique_ptr<CMemFile> TestFile(size_t n, BYTE seed = 1)
{
    // The values wrap after 255, and files with different seeds differ in every byte they share,
    // so old content cannot pass for new.
    auto file = std::make_unique<CMemFile>();
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = BYTE(seed + i);
    // With n of 0 the file stays empty, which SaveTest has to refuse.
    if (n)
        file->Write(bytes.data(), UINT(n));
    // The position is left at the end of the written bytes, so a save that read on from there
    // would store nothing.
    return file;
}

// Reads from the start whatever the position was, and leaves it at the end.
std::vector<BYTE> Content(CMemFile& file)
{
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// The order of the members matters: m_path is made from m_dir, and m_db, declared last, is
// destroyed first, so the database is closed before its folder object goes.
class KelmDatabaseTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_db.Open(m_path.c_str())); }

    // Registers the kind, saves the patient together with a test and returns the id that SaveTest
    // wrote into the patient. A kind that is already registered is fine, because one test may call
    // this several times. The checks are EXPECT ones, as ASSERT cannot be used in a function that
    // returns a value.
    long SavedPatientWithTest(CPatientData& p, size_t size = 100)
    {
        const int registered = m_db.RegisterTestKind("Torvi_Online", "Vamber");
        EXPECT_TRUE(registered == kdbDone || registered == kdbAlreadyExists) << registered;
        auto file = TestFile(size);
        EXPECT_EQ(m_db.SaveTest(&p, file.get()), kdbDone);
        return p.m_lPatientID;
    }

    TempDir m_dir;
    std::string m_path = m_dir.file("patients.db");
    CKelmDatabase m_db;
};

} // namespace

// Follows one patient through saving, finding, changing and removing. HasPatient answers with
// kdbExists or kdbNotExist, while the calls that need the record itself answer kdbNotFound when it
// is missing.
TEST_F(KelmDatabaseTest, PatientResultCodes)
{
    CKelmDatabase closed;
    CPatientData jan = Patient("Kowalski");
    CPatientData invalid = Patient("kowalski");
    long id = 0;
    // Arguments first, then the open database.
    EXPECT_EQ(closed.SavePatient(nullptr), kdbInvalidArgument);
    EXPECT_EQ(closed.SavePatient(&invalid), kdbInvalidArgument);
    EXPECT_EQ(closed.SavePatient(&jan), kdbNotOpen);
    // Ids start at 1, so 0 is refused as an argument before the closed database is noticed.
    EXPECT_EQ(closed.GetPatient(0, &jan), kdbInvalidArgument);
    EXPECT_EQ(closed.GetPatient(1, &jan), kdbNotOpen);
    EXPECT_EQ(closed.RemovePatient(1), kdbNotOpen);

    EXPECT_EQ(m_db.HasPatient(&jan), kdbNotExist);
    EXPECT_EQ(m_db.GetPatientID(&jan, id), kdbNotFound);
    EXPECT_EQ(m_db.SavePatient(&jan), kdbDone);
    EXPECT_GT(jan.m_lPatientID, 0);
    const long janId = jan.m_lPatientID;

    CPatientData again = Patient("Kowalski");
    EXPECT_EQ(m_db.SavePatient(&again), kdbAlreadyExists);
    // A refused duplicate still learns the id of the record that is already there.
    EXPECT_EQ(again.m_lPatientID, janId);
    EXPECT_EQ(m_db.HasPatient(&again), kdbExists);

    CPatientData loaded;
    EXPECT_EQ(m_db.GetPatient(janId, &loaded), kdbDone);
    EXPECT_EQ(loaded.Differ(jan), 0);
    EXPECT_EQ(loaded.m_lPatientID, janId);
    EXPECT_EQ(m_db.GetPatient(janId + 1, &loaded), kdbNotFound);

    // Height and identifier do not decide which patient this is: with both changed, the update
    // still reaches the same record.
    jan.m_nHeight = 175;
    jan.m_strIdentifier = "X-1";
    EXPECT_EQ(m_db.UpdatePatient(&jan), kdbDone);
    EXPECT_EQ(m_db.GetPatient(janId, &loaded), kdbDone);
    EXPECT_EQ(loaded.m_nHeight, 175);
    EXPECT_EQ(loaded.m_strIdentifier, "X-1");
    EXPECT_EQ(m_db.UpdatePatient(&invalid), kdbInvalidArgument);

    CPatientData anna = Patient("Nowak", "Anna");
    EXPECT_EQ(m_db.UpdatePatient(&anna), kdbDone) << "an unknown patient is saved";
    EXPECT_GT(anna.m_lPatientID, janId);

    EXPECT_EQ(m_db.RemovePatient(&jan), kdbDone);
    // The record is gone for both forms of the call. A negative id is a wrong argument instead,
    // not a patient that was not found.
    EXPECT_EQ(m_db.RemovePatient(janId), kdbNotFound);
    EXPECT_EQ(m_db.RemovePatient(&jan), kdbNotFound);
    EXPECT_EQ(m_db.RemovePatient(-3), kdbInvalidArgument);
}

TEST_F(KelmDatabaseTest, QuotesAndPercentSignsAreData)
{
    // Person names hold letters only; the patient code and the identifier take any text.
    const char* codes[] = {"O'Brien", "Per%cent", "D'Ar%cy"};
    std::vector<long> ids;
    for (const char* code : codes) {
        // All three patients share name and birth date, so only the code, kept in the middle name,
        // makes them different records.
        CPatientData p = Patient("Kowalski");
        p.m_strMiddleName = code;
        // If this text became part of the statement, the table would be gone and the next save or
        // the reads below would fail.
        p.m_strIdentifier = "'; DROP TABLE [Patients]; --";
        ASSERT_EQ(m_db.SavePatient(&p), kdbDone) << code;
        ids.push_back(p.m_lPatientID);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        CPatientData loaded;
        ASSERT_EQ(m_db.GetPatient(ids[i], &loaded), kdbDone);
        EXPECT_EQ(loaded.GetPatientCode(), codes[i]);
        EXPECT_EQ(loaded.m_strIdentifier, "'; DROP TABLE [Patients]; --");
    }
    // A percent sign is not a wildcard: "Per%" names no patient.
    CPatientData pattern = Patient("Kowalski");
    // As a search pattern this would match the saved "Per%cent".
    pattern.m_strMiddleName = "Per%";
    EXPECT_EQ(m_db.HasPatient(&pattern), kdbNotExist);

    EXPECT_EQ(m_db.RegisterTestKind("Kind'with%", "App'1"), kdbDone);
    EXPECT_EQ(m_db.IsTestKindRegistered("Kind'with%"), kdbExists);
    // Neither a beginning of the registered name nor a pattern that fits it counts as the kind.
    EXPECT_EQ(m_db.IsTestKindRegistered("Kind'with"), kdbNotExist);
    EXPECT_EQ(m_db.IsTestKindRegistered("Kind%"), kdbNotExist);
}

// Names that are null, empty or have white space at either end are refused, and a kind needs an
// application.
TEST_F(KelmDatabaseTest, TestKindResultCodes)
{
    EXPECT_EQ(m_db.IsTestKindRegistered(nullptr), kdbInvalidArgument);
    EXPECT_EQ(m_db.IsTestKindRegistered(""), kdbInvalidArgument);
    EXPECT_EQ(m_db.IsTestKindRegistered(" Lead"), kdbInvalidArgument);
    EXPECT_EQ(m_db.IsTestKindRegistered("Trail\t"), kdbInvalidArgument);
    EXPECT_EQ(m_db.RegisterTestKind("Spiro", nullptr), kdbInvalidArgument);
    // The refused registration just before must have left nothing behind.
    EXPECT_EQ(m_db.IsTestKindRegistered("Spiro"), kdbNotExist);
    EXPECT_EQ(m_db.RegisterTestKind("Spiro", "Brevan"), kdbDone);
    EXPECT_EQ(m_db.RegisterTestKind("Spiro", "Brevan"), kdbAlreadyExists);
    EXPECT_EQ(m_db.IsTestKindRegistered("Spiro"), kdbExists);
    EXPECT_EQ(m_db.UnregisterTestKind(nullptr), kdbInvalidArgument);
    EXPECT_EQ(m_db.UnregisterTestKind("Spiro"), kdbDone);
    EXPECT_EQ(m_db.UnregisterTestKind("Spiro"), kdbNotFound);
    CKelmDatabase closed;
    EXPECT_EQ(closed.RegisterTestKind("Spiro", "Brevan"), kdbNotOpen);
}

// Takes one test record through its life: refused arguments, saving, listing, reading, replacing
// and removing.
TEST_F(KelmDatabaseTest, TestResultCodes)
{
    CPatientData p = PatientWithTest("Kowalski");
    auto file = TestFile(100);
    // The patient and the file are in order here; only the kind is unknown to the database.
    EXPECT_EQ(m_db.SaveTest(&p, file.get()), kdbKindNotRegistered);
    ASSERT_EQ(m_db.RegisterTestKind("Torvi_Online", "Vamber"), kdbDone);

    CPatientData noInfo = Patient("Kowalski");
    CPatientData badKind = PatientWithTest("Kowalski", " Torvi");
    CPatientData badDate = PatientWithTest("Kowalski");
    // Each of the three patients has a single fault, so each refusal can have only that cause.
    badDate.GetTestInfo()->m_testDate.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(m_db.SaveTest(nullptr, file.get()), kdbInvalidArgument);
    EXPECT_EQ(m_db.SaveTest(&p, nullptr), kdbInvalidArgument);
    EXPECT_EQ(m_db.SaveTest(&noInfo, file.get()), kdbInvalidArgument);
    EXPECT_EQ(m_db.SaveTest(&badKind, file.get()), kdbInvalidArgument);
    EXPECT_EQ(m_db.SaveTest(&badDate, file.get()), kdbInvalidArgument);
    auto empty = TestFile(0);
    EXPECT_EQ(m_db.SaveTest(&p, empty.get()), kdbInvalidArgument);

    // Unlike UpdatePatient, UpdateTest does not add a missing record.
    EXPECT_EQ(m_db.UpdateTest(&p, file.get()), kdbNotFound);
    EXPECT_EQ(m_db.SaveTest(&p, file.get()), kdbDone);
    EXPECT_GT(p.m_lPatientID, 0) << "the patient is saved with the test";
    EXPECT_EQ(m_db.SaveTest(&p, file.get()), kdbAlreadyExists);
    EXPECT_EQ(m_db.HasTest(p.m_lPatientID, "Torvi_Online", TestDate), kdbExists);
    EXPECT_EQ(m_db.HasTest(p.m_lPatientID, "Torvi_Online", TestDate + COleDateTimeSpan(0, 0, 0, 1)), kdbNotExist);
    EXPECT_EQ(m_db.HasTest(0, "Torvi_Online", TestDate), kdbInvalidArgument);

    // A filter left at its defaults matches every test.
    CKelmTestInfo filter;
    CKelmTestInfo* list = nullptr;
    long count = 0;
    ASSERT_EQ(m_db.GetTestInfo(filter, list, count), kdbDone);
    ASSERT_EQ(count, 1);
    const long testId = list[0].m_lTestID;
    EXPECT_EQ(list[0].m_lPatientID, p.m_lPatientID);
    EXPECT_EQ(list[0].m_strTestKind, "Torvi_Online");
    EXPECT_EQ(list[0].m_date, TestDate);
    // GetTestInfo allocates the array and the caller frees it with delete[].
    delete[] list;

    CMemFile out;
    EXPECT_EQ(m_db.GetTest(testId, &out), kdbDone);
    EXPECT_EQ(Content(out), Content(*file));
    // Three times as long as the first content and with another seed; it is read into the same
    // memory file, which still holds the first 100 bytes.
    auto changed = TestFile(300, 9);
    EXPECT_EQ(m_db.UpdateTest(&p, changed.get()), kdbDone);
    EXPECT_EQ(m_db.GetTest(testId, &out), kdbDone);
    EXPECT_EQ(Content(out), Content(*changed)) << "the longer content replaces the shorter one whole";
    EXPECT_EQ(m_db.GetTest(testId + 1, &out), kdbNotFound);
    // The cast picks the overload, since a bare nullptr would fit both the memory file and the
    // path.
    EXPECT_EQ(m_db.GetTest(testId, static_cast<CMemFile*>(nullptr)), kdbInvalidArgument);

    const std::string target = m_dir.file("copy.vmr");
    EXPECT_EQ(m_db.GetTest(testId, target.c_str()), kdbDone);
    std::ifstream in(target, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<BYTE> copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, Content(*changed));
    EXPECT_EQ(m_db.GetTest(testId, static_cast<const char*>(nullptr)), kdbInvalidArgument);
    EXPECT_EQ(m_db.GetTest(testId, "C:\\Kelm\\Tests\\"), kdbInvalidArgument) << "no file name";

    EXPECT_EQ(m_db.RemoveTest(testId), kdbDone);
    EXPECT_EQ(m_db.RemoveTest(testId), kdbNotFound);
    // The pointer still holds the address of the freed array, so null afterwards shows that the
    // call resets it even when it finds nothing.
    EXPECT_EQ(m_db.GetTestInfo(filter, list, count), kdbNotFound);
    EXPECT_EQ(list, nullptr);
}

// MaxTestSize itself is allowed and one byte more is not, for saving as well as for updating.
TEST_F(KelmDatabaseTest, TestSizeBoundary)
{
    ASSERT_EQ(m_db.RegisterTestKind("Torvi_Online", "Vamber"), kdbDone);
    CPatientData p = PatientWithTest("Kowalski");
    auto tooBig = TestFile(CKelmDatabase::MaxTestSize + 1);
    EXPECT_EQ(m_db.SaveTest(&p, tooBig.get()), kdbInvalidArgument);
    auto largest = TestFile(CKelmDatabase::MaxTestSize, 7);
    EXPECT_EQ(m_db.SaveTest(&p, largest.get()), kdbDone);
    // The content read below is compared with 'largest', so a refused update must not have touched
    // the stored bytes.
    EXPECT_EQ(m_db.UpdateTest(&p, tooBig.get()), kdbInvalidArgument);

    CKelmTestInfo filter;
    filter.m_lPatientID = p.m_lPatientID;
    CKelmTestInfo* list = nullptr;
    long count = 0;
    ASSERT_EQ(m_db.GetTestInfo(filter, list, count), kdbDone);
    CMemFile out;
    EXPECT_EQ(m_db.GetTest(list[0].m_lTestID, &out), kdbDone);
    delete[] list;
    EXPECT_EQ(Content(out), Content(*largest));
}

TEST_F(KelmDatabaseTest, TestListFilters)
{
    ASSERT_EQ(m_db.RegisterTestKind("Torvi_Online", "Vamber"), kdbDone);
    ASSERT_EQ(m_db.RegisterTestKind("Calib_Gas", "Vamber"), kdbDone);
    CPatientData a = PatientWithTest("Adamski");
    CPatientData b = PatientWithTest("Bak", "Calib_Gas");
    auto file = TestFile(10);
    // Bak is saved first and so gets the lower id, while Adamski comes first by name. The order
    // check below therefore tells sorting by id from sorting by name.
    ASSERT_EQ(m_db.SaveTest(&b, file.get()), kdbDone);
    ASSERT_EQ(m_db.SaveTest(&a, file.get()), kdbDone);
    // The same patient and date with another kind make a second test, not a duplicate.
    a.GetTestInfo()->m_strTestKind = "Calib_Gas";
    ASSERT_EQ(m_db.SaveTest(&a, file.get()), kdbDone);

    // A patient id of 0, an empty kind and an unset date each mean no restriction; the conditions
    // that are set must all hold. The database has three tests: Bak with Calib_Gas, Adamski with
    // Torvi_Online and with Calib_Gas. Calib_Gas alone thus gives 2, and together with Adamski and
    // the date 1.
    struct Case {
        long patientId;
        const char* kind;
        bool dated;
        long count;
    };
    const Case cases[] = {
        {0, "", false, 3},
        {a.m_lPatientID, "", false, 2},
        {0, "Calib_Gas", false, 2},
        {a.m_lPatientID, "Calib_Gas", true, 1},
        {b.m_lPatientID, "Torvi_Online", false, 0},
    };
    for (const Case& c : cases) {
        CKelmTestInfo filter;
        filter.m_lPatientID = c.patientId;
        filter.m_strTestKind = c.kind;
        if (c.dated)
            filter.m_date = TestDate;
        CKelmTestInfo* list = nullptr;
        // Starts at -1 so that an empty result has to write its 0.
        long count = -1;
        EXPECT_EQ(m_db.GetTestInfo(filter, list, count), c.count ? kdbDone : kdbNotFound);
        EXPECT_EQ(count, c.count);
        for (long i = 1; i < count; ++i)
            EXPECT_LE(list[i - 1].m_lPatientID, list[i].m_lPatientID) << "sorted by patient";
        delete[] list;
    }
    CKelmTestInfo negative;
    negative.m_lTestID = -1;
    CKelmTestInfo* list = nullptr;
    long count = 0;
    EXPECT_EQ(m_db.GetTestInfo(negative, list, count), kdbInvalidArgument);
    // An invalid date is an error, whereas the default date just leaves the filter open.
    CKelmTestInfo badDate;
    badDate.m_date.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(m_db.GetTestInfo(badDate, list, count), kdbInvalidArgument);
}

TEST_F(KelmDatabaseTest, DeletingAPatientTakesTheTestsAndNoIdComesBack)
{
    // The table is empty again after the removal. SQLite would then by default start over with the
    // same row id, so the larger id shows that used ones are remembered.
    CPatientData first = PatientWithTest("Kowalski");
    const long firstId = SavedPatientWithTest(first);
    ASSERT_EQ(m_db.RemovePatient(firstId), kdbDone);

    CPatientData second = PatientWithTest("Nowak");
    const long secondId = SavedPatientWithTest(second);
    EXPECT_GT(secondId, firstId) << "a removed patient's id is never given again";

    CKelmTestInfo filter;
    filter.m_lPatientID = firstId;
    CKelmTestInfo* list = nullptr;
    long count = 0;
    EXPECT_EQ(m_db.GetTestInfo(filter, list, count), kdbNotFound) << "no test of the removed patient is left";
    // Back to all patients, to show that the second patient's test is the only one in the whole
    // database.
    filter.m_lPatientID = 0;
    ASSERT_EQ(m_db.GetTestInfo(filter, list, count), kdbDone);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0].m_lPatientID, secondId);
    const long secondTest = list[0].m_lTestID;
    delete[] list;

    // Removes the last test, so that the next test id is also given out by an empty table.
    EXPECT_EQ(m_db.RemoveTest(secondTest), kdbDone);
    CPatientData third = PatientWithTest("Wisniewski");
    SavedPatientWithTest(third);
    ASSERT_EQ(m_db.GetTestInfo(filter, list, count), kdbDone);
    EXPECT_GT(list[0].m_lTestID, secondTest) << "test ids are not reused either";
    delete[] list;
}

TEST_F(KelmDatabaseTest, ReopenedFileKeepsEverything)
{
    CPatientData p = PatientWithTest("Kowalski");
    const long id = SavedPatientWithTest(p);
    m_db.Close();
    EXPECT_EQ(m_db.HasPatient(&p), kdbError) << "closed: HasPatient maps every other result to 0";
    // The last argument opens the database read-only. Such an open does not create a file, so the
    // missing one below fails.
    ASSERT_TRUE(m_db.Open(m_path.c_str(), FALSE, TRUE));
    CPatientData loaded;
    EXPECT_EQ(m_db.GetPatient(id, &loaded), kdbDone);
    CPatientData other = Patient("Nowak");
    EXPECT_EQ(m_db.SavePatient(&other), kdbError) << "a read-only database takes no change";
    EXPECT_FALSE(CKelmDatabase().Open(m_dir.file("missing/none.db").c_str(), FALSE, TRUE));
}

// Another program holding the write lock: every change waits a second between its attempts and
// gives up after five, on the virtual clock.
TEST_F(KelmDatabaseTest, ChangesRetryWhileAnotherConnectionWrites)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without changing anything; readers are not held up by it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    {
        // This clock moves on by itself whenever something waits. It has to, as the save runs on
        // this thread and nobody could advance it meanwhile.
        VirtualClock clock(0, true);
        const ULONGLONG start = GetTickCount64();
        CPatientData p = Patient("Kowalski");
        EXPECT_EQ(m_db.SavePatient(&p), kdbError);
        EXPECT_EQ(GetTickCount64() - start, 4000u) << "four pauses between five attempts";
        EXPECT_EQ(m_db.HasPatient(&p), kdbNotExist) << "reads go on under the lock";
    }
    {
        VirtualClock clock;
        // The second clock stands still until it is advanced, so the save runs on a thread of its
        // own while this one steers the time.
        auto saved = std::async(std::launch::async, [&] {
            CPatientData p = Patient("Kowalski");
            return m_db.SavePatient(&p);
        });
        // Time moves only once the save is in its pause. The first advance leads to a second
        // failed attempt, and the lock is released during the pause after it.
        ASSERT_TRUE(clock.WaitForTimedWaits(1));
        clock.Advance(1000);
        ASSERT_TRUE(clock.WaitForTimedWaits(1));
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        clock.Advance(1000);
        EXPECT_EQ(saved.get(), kdbDone) << "the third attempt finds the lock free";
    }
    sqlite3_close(other);
}

// Two programs adding the same patient or test kind at once: the second program checks while the
// first holds the write lock, then the first adds and lets go. The second then finds what the
// first added and adds nothing (its check and insert are one transaction), in its own process
// and on its own virtual clock, which this test advances across the retry's pause.
TEST_F(KelmDatabaseTest, TwoProgramsAddingTheSameRecordAddItOnce)
{
    // 'add' gives the result code of one attempt to add the record, and 'count' the number of such
    // records stored afterwards.
    struct Case {
        const char* name;
        std::function<int(CKelmDatabase&)> add;
        std::function<int(CKelmDatabase&)> count;
    };
    const Case cases[] = {
        {"test kind", [](CKelmDatabase& db) { return db.RegisterTestKind("Spiro", "Brevan"); },
         [](CKelmDatabase& db) {
             // The kinds come as one text with a line break between them, and Replace returns how
             // many it removed: one kind has none and gives 1, two would give 2.
             CString kinds;
             db.GetTestKinds(kinds);
             return kinds.IsEmpty() ? 0 : 1 + kinds.Replace("\n", "");
         }},
        {"patient", [](CKelmDatabase& db) { CPatientData p = Patient("Kowalski"); return db.SavePatient(&p); },
         [](CKelmDatabase& db) {
             const int ranks[3] = {0, 1, 2};
             std::vector<CPatientData> all;
             db.GetAllPatients(ranks, all);
             return int(all.size());
         }},
    };
    for (const Case& c : cases) {
        // Forked while this process holds no lock of the database: SQLite's lock state is per
        // process, and a child must not inherit a lock it does not hold.
        ChildProcess second([&](ChildProcess& self) {
            // The processes take turns by single letters: 'g' says the lock is held, 'w' that the
            // child is pausing, 'a' that the parent has added its record. Each way out has its own
            // exit code, and _exit leaves without running the cleanup inherited from the parent.
            if (self.Receive() != 'g')
                _exit(2);
            VirtualClock clock;
            CKelmDatabase db;
            if (!db.Open(m_path.c_str()))
                _exit(3);
            // The attempt needs its own thread, because this one has to report the pause and then
            // advance the clock.
            auto result = std::async(std::launch::async, [&] { return c.add(db); });
            self.Send(clock.WaitForTimedWaits(1) ? 'w' : 'x'); // busy: it pauses before the next attempt
            if (self.Receive() != 'a')
                _exit(4);
            clock.Advance(1000);
            // The result travels as one digit, which works as long as the codes stay below 10.
            self.Send(char('0' + result.get()));
        });
        sqlite3* lock = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &lock), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        second.Send('g');
        ASSERT_EQ('w', second.Receive()) << c.name;
        ASSERT_EQ(sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        // The lock is free from here on, but the child stays in its pause until its clock is
        // advanced, so the parent's add is certain to come first.
        sqlite3_close(lock);
        EXPECT_EQ(kdbDone, c.add(m_db)) << c.name;
        second.Send('a');
        EXPECT_EQ(char('0' + kdbAlreadyExists), second.Receive()) << c.name;
        EXPECT_EQ(0, second.Wait()) << c.name;
        EXPECT_EQ(1, c.count(m_db)) << c.name;
    }
}

// The path that the file dialog gives is split into the file and the connect options.
TEST(KelmDatabasePath, QueryPathSplitsTheAnswerAtItsLastSemicolon)
{
    // The separating semicolon stays with the options, even when nothing follows it. Only the last
    // one splits, so the third case keeps both the one in its folder name and ";PWD=x" in the
    // path. After a cancel both strings keep what they held before.
    struct Case {
        const char* answer; // null: the user cancels
        int result;
        const char* path;
        const char* connect;
    };
    const Case cases[] = {
        {"C:\\Kelm\\patients.db", 1, "C:\\Kelm\\patients.db", ""},
        {"C:\\Kelm\\patients.db;PWD=x", 1, "C:\\Kelm\\patients.db", ";PWD=x"},
        {"C:\\a;b\\patients.db;PWD=x;UID=y", 1, "C:\\a;b\\patients.db;PWD=x", ";UID=y"},
        {"C:\\Kelm\\patients.db;", 1, "C:\\Kelm\\patients.db", ";"},
        {nullptr, 0, "before", "before"},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The handler refers to locals of this round, so the previous one is put back before they
        // go.
        auto previous = UiHooks::SetFileDialogHandler([&](const CFileDialog& dialog, CString& chosen) -> BOOL {
            asked = true;
            EXPECT_TRUE(dialog.IsOpenDialog());
            EXPECT_EQ(dialog.GetFilters().size(), 1u);
            // A failed EXPECT does not stop the test, so the filter is looked at only if there is
            // one.
            if (!dialog.GetFilters().empty()) {
                EXPECT_EQ(dialog.GetFilters()[0].patterns, "*.*");
            }
            if (!c.answer)
                return FALSE;
            chosen = c.answer;
            return TRUE;
        });
        CString path = "before", connect = "before";
        EXPECT_EQ(CKelmDatabase::QueryPath(path, connect), c.result) << (c.answer ? c.answer : "cancel");
        UiHooks::SetFileDialogHandler(previous);
        EXPECT_TRUE(asked);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(connect, c.connect);
    }
}

// The queried path opens a database file that does not exist yet (it is created with its tables).
TEST(KelmDatabasePath, QueriedPathOpensANewDatabase)
{
    auto previous = UiHooks::SetFileDialogHandler([](const CFileDialog&, CString& chosen) -> BOOL {
        chosen = "C:\\Kelm\\new patients.db;PWD=secret";
        return TRUE;
    });
    CString path, connect;
    ASSERT_EQ(CKelmDatabase::QueryPath(path, connect), 1);
    UiHooks::SetFileDialogHandler(previous);
    ASSERT_TRUE(FileSystem::CreateDirectories("C:\\Kelm\\"));
    CKelmDatabase db;
    // Opened for writing, unlike the read-only open of a missing file, so the database may be
    // created here.
    ASSERT_TRUE(db.Open(path, FALSE, FALSE, connect));
    CPatientData p = Patient("Nowak");
    EXPECT_EQ(db.SavePatient(&p), kdbDone);
    // The file carries the name without the connect options.
    EXPECT_TRUE(FileSystem::Exists("C:\\Kelm\\new patients.db"));
}
