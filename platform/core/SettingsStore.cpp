/*
 * Stores a tree of keys and their values in a SQLite file shared between programs. Read and Write
 * pass their work to Run, which takes the mutex, opens the connection when needed, wraps the work
 * in a transaction and turns a thrown Failure into an error code. The key and value methods use
 * the open connection directly, so they belong inside such work. A Batch joins several calls into
 * one transaction. Names and text are UTF-8 in the file and Windows-1250 outside it, and lookups
 * go through a lower-case copy of the name.
 */
#include "core/SettingsStore.h"

#include "core/CodePage.h"
#include "core/FileSystem.h"
#include "core/LastError.h"
#include "core/Paths.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// How long SQLite waits for another connection's lock before it gives SQLITE_BUSY, which callers
// see as ERROR_BUSY.
constexpr int kBusyTimeoutMs = 10000;

using Failure = CSettingsStore::Failure;

// The low byte of an extended SQLite code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xFF is 5, SQLITE_BUSY.
LONG CodeOf(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_BUSY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ERROR_REGISTRY_CORRUPT;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    default: return ERROR_REGISTRY_IO_FAILED;
    }
}

// SQLITE_ROW and SQLITE_DONE are the normal results of a step, so they pass as success. Anything
// else leaves the work by exception, and Run rolls back.
void Check(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw Failure{CodeOf(rc)};
}

// Lowers the case while each letter is still one Windows-1250 byte, then converts to UTF-8. Stored
// and searched names must both pass through here, and the fold texts written by hand in kSchema
// must equal its result.
std::string Folded(const std::string& name)
{
    std::string f = name;
    for (char& c : f)
        c = static_cast<char>(CodePage::ToLower(static_cast<unsigned char>(c)));
    return CodePage::ToUtf8(f);
}

// Decides how data is stored and how it is read back, so SetValue and the readers must agree on
// it.
bool IsText(DWORD type)
{
    return type == 1 /*REG_SZ*/ || type == 2 /*REG_EXPAND_SZ*/ || type == 7 /*REG_MULTI_SZ*/;
}

// Joins the two halves of a FILETIME into one number that fits SQLite's signed 64-bit integer
// column.
long long NowTicks()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    FILETIME ft = FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
    return (long long)((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME TicksToFileTime(long long ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = DWORD(ULONGLONG(ticks) & 0xFFFFFFFFULL);
    ft.dwHighDateTime = DWORD(ULONGLONG(ticks) >> 32);
    return ft;
}

// A variable that is set but empty counts as not set.
std::string ResolvePath()
{
    const char* p = std::getenv("VAMBER_SETTINGS");
    return p && *p ? std::string(p) : Paths::ConfigHome() + "/vamber/settings.db";
}

void MakeFolders(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        return;
    std::error_code ec;
    // Folders made here hold the user's settings only: nobody else needs to look inside.
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        // EEXIST is accepted because another program may make the folder between the test and
        // mkdir. Other failures end quietly here; opening the database then reports the problem.
        if (!std::filesystem::exists(made, ec) && ::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

// Runs at each opening, so its statements leave existing rows alone. The roots are kept unique by
// their fixed ids 1 and 2, because SQLite treats NULL parents as distinct in UNIQUE(parent, fold);
// the two software keys rely on that constraint. UNIQUE(key, fold) is also the conflict target in
// SetValue.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY, parent INTEGER, name TEXT NOT NULL, fold TEXT NOT NULL,"
    " written INTEGER NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
    // The hive roots, and the "Software" key that every system has under both.
    "INSERT OR IGNORE INTO keys(id, parent, name, fold, written) VALUES"
    " (1, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user', 0),"
    " (2, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine', 0);"
    "INSERT OR IGNORE INTO keys(parent, name, fold, written) VALUES"
    " (1, 'Software', 'software', 0), (2, 'SOFTWARE', 'software', 0);";

} // namespace

// The open connection and its prepared statements.
struct CSettingsStore::Db {
    sqlite3* db = nullptr;
    std::string path;
    // The process that opened the connection; a different getpid() shows that a fork has happened
    // since.
    pid_t pid = 0;
    // Keyed by the address of the SQL text, not its content, so Prepare must be given string
    // literals or other text that stays in place.
    std::unordered_map<const char*, sqlite3_stmt*> statements;

    // Statements are finalized before the connection they belong to is closed.
    ~Db()
    {
        for (auto& s : statements)
            sqlite3_finalize(s.second);
        sqlite3_close_v2(db);
    }

    // Compiles a statement once and keeps it for later calls. The statement is shared, so two
    // Query objects for the same SQL text must not be alive together.
    sqlite3_stmt* Prepare(const char* sql)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return it->second;
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr));
        statements.emplace(sql, s);
        return s;
    }
};

namespace {

// One use of a prepared statement: binds, steps, and resets it when done.
class Query {
public:
    Query(sqlite3_stmt* s) : m_s(s) {}
    // SQLite refuses new bindings on a statement that has been stepped but not reset, so without
    // this the next use of the cached statement would fail. It also runs when a step throws.
    ~Query()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    // Parameters count from 1, while the columns read by Int, Bytes and Name count from 0.
    Query& Bind(int i, long long v)
    {
        Check(sqlite3_bind_int64(m_s, i, v));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporaries such as
    // Folded(name), which are gone before the step.
    Query& BindText(int i, const std::string& v)
    {
        Check(sqlite3_bind_text(m_s, i, v.data(), int(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // An empty string still has a non-null data pointer, so it is stored as a zero-length blob and
    // not as NULL, which the data column would refuse.
    Query& BindBlob(int i, const std::string& v)
    {
        Check(sqlite3_bind_blob(m_s, i, v.data(), int(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // TRUE while there is a row.
    bool Step()
    {
        int rc = sqlite3_step(m_s);
        Check(rc);
        return rc == SQLITE_ROW;
    }
    long long Int(int i) const { return sqlite3_column_int64(m_s, i); }
    // SQLite gives a null pointer for a zero-length blob, which becomes an empty string here. The
    // bytes are copied because the pointer ends with the next step or reset.
    std::string Bytes(int i) const
    {
        const void* p = sqlite3_column_blob(m_s, i);
        int n = sqlite3_column_bytes(m_s, i);
        return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
    }
    std::string Name(int i) const { return CodePage::FromUtf8(Bytes(i)); }

private:
    sqlite3_stmt* m_s;
};

// Damaged makes Open set the file aside and start a new one; Unavailable leaves the file where it
// is.
enum class OpenResult { Ok, Damaged, Unavailable };

// Sets 'out' only on full success; on failure the connection is closed and 'reason' says why.
OpenResult TryOpen(const std::string& path, sqlite3*& out, std::string& reason)
{
    out = nullptr;
    // Creating the file here gives it owner-only rights before SQLite writes to it. O_NOFOLLOW
    // refuses a symbolic link as the last part of the path.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        // ENOENT means that the folder is missing, so there is no file to set aside.
        return errno == ENOENT ? OpenResult::Unavailable : OpenResult::Damaged;
    }
    // The mode given to open applies only to a new file; this also narrows an existing one. The
    // descriptor is closed before SQLite opens the file, since closing it later would drop the
    // POSIX locks this process holds on it.
    fchmod(fd, 0600);
    ::close(fd);

    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so m_mutex has to keep threads
    // apart.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_open_v2 usually leaves a handle even when it fails, so it is closed here too. Busy,
    // locked and out of memory are passing conditions and say nothing about the file; other codes
    // count as damage.
    auto fail = [&](int code, const std::string& why) {
        reason = why.empty() ? sqlite3_errstr(code) : why;
        sqlite3_close_v2(db);
        int primary = code & 0xFF;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM
            ? OpenResult::Unavailable : OpenResult::Damaged;
    };
    if (rc != SQLITE_OK)
        return fail(rc, "");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL lets readers and one writer of different programs work at once; with NORMAL
    // synchronisation a commit survives a crash of the program, and the file stays whole even
    // when the machine loses power.
    if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, "");
    std::string check;
    // quick_check gives a single row "ok" or one row for each problem; the callback keeps the
    // first row.
    rc = sqlite3_exec(db, "PRAGMA quick_check",
                      [](void* p, int, char** values, char**) {
                          auto* s = static_cast<std::string*>(p);
                          if (s->empty() && values[0])
                              *s = values[0];
                          return 0;
                      },
                      &check, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, "");
    if (check != "ok")
        return fail(SQLITE_CORRUPT, "integrity check: " + check);
    std::string schema = std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;";
    // sqlite3_exec stops at the first failing statement, which can leave the transaction open,
    // hence the rollback.
    if ((rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(rc, "");
    }
    // A database of some other layout at this path cannot be ours.
    sqlite3_stmt* probe = nullptr;
    // IF NOT EXISTS accepts a table of the same name with other columns. Compiling a query that
    // names the needed columns finds that out without reading a row.
    rc = sqlite3_prepare_v2(db, "SELECT k.id, k.parent, k.name, k.fold, k.written, v.key, v.name, v.fold, v.type, v.data"
                                " FROM keys k, vals v LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK)
        return fail(SQLITE_CORRUPT, "unexpected layout");
    out = db;
    return OpenResult::Ok;
}

std::string Timestamp()
{
    time_t now = time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Moves the database and its journal files out of the way; returns the new name, or "" when the
// file could not be moved.
std::string SetAside(const std::string& path)
{
    std::string base = path + ".damaged-" + Timestamp();
    std::string target = base;
    struct stat st {};
    // The timestamp is exact only to the second, so a taken name gets "-2", then "-3" and so on.
    // lstat also notices a dangling link.
    for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n)
        target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0)
        return std::string();
    // The -wal file can hold commits not yet in the main file, so it must go with the old database
    // and not stay beside the new one. Either file may be absent, so failures are ignored.
    for (const char* suffix : {"-wal", "-shm"})
        ::rename((path + suffix).c_str(), (target + suffix).c_str());
    return target;
}

// Serialises opening (and any repair) between processes, so that two programs starting at once
// never both set a damaged database aside, nor one set aside the fresh file the other just made.
class OpenLock {
public:
    // The lock is a file of its own because the database file may be renamed while the lock is
    // held. If it cannot be opened, opening goes on without it. flock is repeated when a signal
    // interrupts it.
    explicit OpenLock(const std::string& path)
        : m_fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // Closing the descriptor releases the lock; the lock file itself stays for the next opening.
    ~OpenLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd;
};

} // namespace

CSettingsStore& CSettingsStore::Instance()
{
    static CSettingsStore store;
    return store;
}

// Defined here because Db must be a complete type where m_db is destroyed.
CSettingsStore::~CSettingsStore() = default;

// Returns the connection of this process, opening it when there is none. The caller must hold
// m_mutex. Failure is thrown, and m_db then stays empty so that the next call tries again.
CSettingsStore::Db& CSettingsStore::Open()
{
    if (m_db && m_db->pid == getpid())
        return *m_db;
    if (m_db) {
        // A forked child must not touch the parent's connection, not even to close it (that would
        // drop locks the parent holds): it is abandoned and the child opens its own.
        m_db->statements.clear();
        m_db->db = nullptr;
        (void)m_db.release();
    }
    std::string path = ResolvePath();
    MakeFolders(path);
    // The folders must exist first, since the lock file lies beside the database. The lock is held
    // until return, covering the check, the move and the new file.
    OpenLock lock(path);
    sqlite3* db = nullptr;
    std::string reason;
    OpenResult r = TryOpen(path, db, reason);
    // Repair is tried once. If the file cannot be moved, or the new one fails as well, the error
    // below is reported.
    if (r == OpenResult::Damaged) {
        std::string moved = SetAside(path);
        if (!moved.empty()) {
            m_setAside = moved;
            std::fprintf(stderr, "vamber: the settings database %s could not be used (%s); it was set aside as %s "
                                 "and a new one with default settings was made.\n",
                         path.c_str(), reason.c_str(), moved.c_str());
            r = TryOpen(path, db, reason);
        }
    }
    if (r != OpenResult::Ok) {
        std::fprintf(stderr, "vamber: the settings database %s cannot be opened (%s).\n", path.c_str(), reason.c_str());
        throw Failure{r == OpenResult::Unavailable ? ERROR_BUSY : ERROR_REGISTRY_IO_FAILED};
    }
    m_db = std::make_unique<Db>();
    m_db->db = db;
    m_db->path = path;
    m_db->pid = getpid();
    return *m_db;
}

// Runs work in one transaction. A write that returns an error or throws is undone as a whole; a
// read is ended with COMMIT whatever it returns, as it has nothing to undo. A commit that fails
// also ends in the rollback below. Outside a batch, work must not call Read or Write itself,
// because SQLite refuses a BEGIN inside a transaction.
LONG CSettingsStore::Run(bool write, const std::function<LONG()>& work)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    Db* db = nullptr;
    // Inside a batch the call is a savepoint of the batch's transaction.
    const char* begin = m_batchOpen ? "SAVEPOINT call" : write ? "BEGIN IMMEDIATE" : "BEGIN";
    const char* commit = m_batchOpen ? "RELEASE call" : "COMMIT";
    // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow to remove it.
    const char* rollback = m_batchOpen ? "ROLLBACK TO call; RELEASE call" : "ROLLBACK";
    try {
        db = &Open();
        Check(sqlite3_exec(db->db, begin, nullptr, nullptr, nullptr));
    } catch (const Failure& f) {
        return f.code;
    }
    try {
        LONG result = work();
        if (result == ERROR_SUCCESS || !write) {
            Check(sqlite3_exec(db->db, commit, nullptr, nullptr, nullptr));
            return result;
        }
        sqlite3_exec(db->db, rollback, nullptr, nullptr, nullptr);
        return result;
    } catch (const Failure& f) {
        sqlite3_exec(db->db, rollback, nullptr, nullptr, nullptr);
        return f.code;
    }
}

// A batch holds the store's mutex for its whole life, so it must end on the thread that began it,
// and other threads wait meanwhile.
CSettingsStore::Batch::Batch() { Instance().BeginBatch(); }
CSettingsStore::Batch::~Batch() { Instance().EndBatch(); }

// The mutex stays locked until the matching EndBatch; being recursive, it still lets this thread's
// own calls in. Only the outermost batch starts a transaction: depth 0 to 1 begins one, 1 to 2
// just counts.
void CSettingsStore::BeginBatch()
{
    m_mutex.lock();
    if (m_batchDepth++ > 0)
        return;
    try {
        Check(sqlite3_exec(Open().db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        m_batchOpen = true;
    } catch (const Failure&) {
        m_batchOpen = false; // the calls then run one by one, each reporting its own failure
    }
}

// Depth 2 to 1 only unlocks once; 1 to 0 commits. If the commit fails, the changes of the whole
// batch are rolled back and stderr is the only place that tells.
void CSettingsStore::EndBatch()
{
    if (--m_batchDepth == 0 && m_batchOpen) {
        m_batchOpen = false;
        if (sqlite3_exec(m_db->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "vamber: settings could not be written to %s: %s\n", m_db->path.c_str(),
                         sqlite3_errmsg(m_db->db));
            sqlite3_exec(m_db->db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    m_mutex.unlock();
}

LONG CSettingsStore::Read(const std::function<LONG()>& work) { return Run(false, work); }
LONG CSettingsStore::Write(const std::function<LONG()>& work) { return Run(true, work); }

// Takes the name of one level, not a path. UNIQUE(parent, fold) means at most one row can match.
std::optional<CSettingsStore::KeyId> CSettingsStore::FindChild(KeyId parent, const std::string& name)
{
    Query q(m_db->Prepare("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2"));
    q.Bind(1, parent).BindText(2, Folded(name));
    if (q.Step())
        return q.Int(0);
    return std::nullopt;
}

// The caller must have found that the name is free: a duplicate breaks UNIQUE(parent, fold) and
// throws Failure.
CSettingsStore::KeyId CSettingsStore::AddChild(KeyId parent, const std::string& name)
{
    long long now = NowTicks();
    {
        Query q(m_db->Prepare("INSERT INTO keys(parent, name, fold, written) VALUES(?1, ?2, ?3, ?4)"));
        q.Bind(1, parent).BindText(2, CodePage::ToUtf8(name)).BindText(3, Folded(name)).Bind(4, now);
        q.Step();
    }
    // Gives the latest insert on this connection, so no other insert may come between.
    KeyId id = sqlite3_last_insert_rowid(m_db->db);
    Touch(parent);
    return id;
}

// Another program can delete a key while its id is still held here, so an id known earlier may no
// longer exist.
bool CSettingsStore::KeyExists(KeyId key)
{
    Query q(m_db->Prepare("SELECT 1 FROM keys WHERE id = ?1"));
    q.Bind(1, key);
    return q.Step();
}

bool CSettingsStore::HasChildren(KeyId key)
{
    Query q(m_db->Prepare("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"));
    q.Bind(1, key);
    return q.Step();
}

std::optional<CSettingsStore::SubKey> CSettingsStore::ChildAt(KeyId key, DWORD index)
{
    // Subkeys come in name order ignoring case, as the original lists them.
    Query q(m_db->Prepare("SELECT name, written FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2"));
    // The order is by UTF-8 bytes of the folded name, so accented letters come after z. An index
    // past the end gives no row.
    q.Bind(1, key).Bind(2, index);
    if (!q.Step())
        return std::nullopt;
    return SubKey{q.Name(0), TicksToFileTime(q.Int(1))};
}

// Deletes values before keys, because the tree is found through the key rows. With key 5, its
// child 6 and grandchild 7, the values of 5, 6 and 7 go, then keys 6 and 7; key 5 itself goes only
// when withKey is set.
void CSettingsStore::DeleteTree(KeyId key, bool withKey)
{
    {
        Query q(m_db->Prepare(
            "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN tree t ON k.parent = t.id)"
            " DELETE FROM vals WHERE key IN tree"));
        q.Bind(1, key);
        q.Step();
    }
    {
        Query q(m_db->Prepare(
            "WITH RECURSIVE tree(id) AS (SELECT id FROM keys WHERE parent = ?1"
            " UNION ALL SELECT k.id FROM keys k JOIN tree t ON k.parent = t.id)"
            " DELETE FROM keys WHERE id IN tree"));
        q.Bind(1, key);
        q.Step();
    }
    std::optional<KeyId> parent;
    if (withKey) {
        {
            // The parent is read while the row still exists; it is the key whose write time
            // changes when this one is gone.
            Query q(m_db->Prepare("SELECT parent FROM keys WHERE id = ?1"));
            q.Bind(1, key);
            if (q.Step())
                parent = q.Int(0);
        }
        Query q(m_db->Prepare("DELETE FROM keys WHERE id = ?1"));
        q.Bind(1, key);
        q.Step();
    }
    Touch(parent ? *parent : key);
}

// The name comes back in its stored case, whatever case was asked for. No result means no such
// value, while an empty value has empty data.
std::optional<CSettingsStore::Value> CSettingsStore::GetValue(KeyId key, const std::string& name)
{
    Query q(m_db->Prepare("SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2"));
    q.Bind(1, key).BindText(2, Folded(name));
    if (!q.Step())
        return std::nullopt;
    DWORD type = DWORD(q.Int(1));
    return Value{q.Name(0), type, IsText(type) ? q.Name(2) : q.Bytes(2)};
}

// Overwriting a value keeps its row id and so its place; deleting it and setting it again moves it
// to the end.
std::optional<CSettingsStore::Value> CSettingsStore::ValueAt(KeyId key, DWORD index)
{
    // Values come in the order they were first set, as the original lists them.
    Query q(m_db->Prepare("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2"));
    q.Bind(1, key).Bind(2, index);
    if (!q.Step())
        return std::nullopt;
    DWORD type = DWORD(q.Int(1));
    return Value{q.Name(0), type, IsText(type) ? q.Name(2) : q.Bytes(2)};
}

void CSettingsStore::SetValue(KeyId key, const std::string& name, DWORD type, const std::string& data)
{
    {
        // On a conflict only type and data change, so the name keeps its first case and the row
        // keeps its id.
        Query q(m_db->Prepare("INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                              " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data"));
        q.Bind(1, key).BindText(2, CodePage::ToUtf8(name)).BindText(3, Folded(name)).Bind(4, type);
        if (IsText(type))
            q.BindText(5, CodePage::ToUtf8(data));
        else
            q.BindBlob(5, data);
        q.Step();
    }
    Touch(key);
}

bool CSettingsStore::DeleteValue(KeyId key, const std::string& name)
{
    {
        Query q(m_db->Prepare("DELETE FROM vals WHERE key = ?1 AND fold = ?2"));
        q.Bind(1, key).BindText(2, Folded(name));
        q.Step();
    }
    // Must be read before Touch, whose UPDATE would replace the count.
    if (sqlite3_changes(m_db->db) == 0)
        return false;
    Touch(key);
    return true;
}

// Lengths are measured after conversion back to Windows-1250, as callers count them: an accented
// letter is one byte there but two in UTF-8.
CSettingsStore::KeyInfo CSettingsStore::Info(KeyId key)
{
    KeyInfo info;
    {
        Query q(m_db->Prepare("SELECT name FROM keys WHERE parent = ?1"));
        q.Bind(1, key);
        while (q.Step()) {
            ++info.subKeys;
            info.maxSubKeyLen = std::max<DWORD>(info.maxSubKeyLen, DWORD(q.Name(0).size()));
        }
    }
    {
        Query q(m_db->Prepare("SELECT name, type, data FROM vals WHERE key = ?1"));
        q.Bind(1, key);
        while (q.Step()) {
            ++info.values;
            info.maxValueNameLen = std::max<DWORD>(info.maxValueNameLen, DWORD(q.Name(0).size()));
            DWORD type = DWORD(q.Int(1));
            size_t size = IsText(type) ? q.Name(2).size() : q.Bytes(2).size();
            info.maxValueLen = std::max<DWORD>(info.maxValueLen, DWORD(size));
        }
    }
    Query q(m_db->Prepare("SELECT written FROM keys WHERE id = ?1"));
    q.Bind(1, key);
    if (q.Step())
        info.lastWrite = TicksToFileTime(q.Int(0));
    return info;
}

// Changes the write time of this key alone, not of its ancestors. An id that no longer exists
// updates nothing and is no error.
void CSettingsStore::Touch(KeyId key)
{
    Query q(m_db->Prepare("UPDATE keys SET written = ?2 WHERE id = ?1"));
    q.Bind(1, key).Bind(2, NowTicks());
    q.Step();
}

// Reports the file actually open, even if the environment has changed since; when opening fails,
// the path that would be used.
std::string CSettingsStore::Path()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    try {
        return Open().path;
    } catch (const Failure&) {
        return ResolvePath();
    }
}

// Opens first, because damage is discovered only during opening.
std::string CSettingsStore::SetAsideFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    try {
        Open();
    } catch (const Failure&) {
    }
    return m_setAside;
}

void CSettingsStore::Close()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_batchDepth > 0)
        return; // the batch's transaction needs the connection until it ends
    // In a forked child the parent's connection is dropped without closing it, as in Open.
    if (m_db && m_db->pid != getpid()) {
        m_db->statements.clear();
        m_db->db = nullptr;
        (void)m_db.release();
    }
    m_db.reset();
    m_setAside.clear();
}
