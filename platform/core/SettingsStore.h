// CSettingsStore: the SQLite database behind the registry functions (Registry.h). One per process,
// opened on first use at $VAMBER_SETTINGS, else $XDG_CONFIG_HOME/vamber/settings.db (~/.config when
// unset), mode 0600, in WAL mode so that every program of the system can use it at once.
//
// Keys form a tree (hive roots at the top); values belong to keys. Names are Windows-1250 bytes,
// kept as given, and matched ignoring case through a folded copy. The text of names and of string
// values is stored as UTF-8 so that the file reads sensibly with ordinary tools; the conversion
// gives back every byte as it was.
//
// A database that cannot be opened or fails its check is renamed with a time suffix (never
// deleted), a fresh one is made in its place, and the event is kept for the application to show.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

class CSettingsStore {
public:
    using KeyId = long long;
    static constexpr KeyId kCurrentUser = 1;
    static constexpr KeyId kLocalMachine = 2;

    struct Value {
        std::string name; // as stored (original case)
        DWORD type = 0;
        std::string data; // bytes
    };
    struct SubKey {
        std::string name;
        FILETIME lastWrite;
    };
    struct KeyInfo {
        DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueNameLen = 0, maxValueLen = 0;
        FILETIME lastWrite;
    };

    // Raised by the row operations when the database fails; Read and Write turn it into the code.
    struct Failure {
        LONG code;
    };

    static CSettingsStore& Instance();

    // Groups every registry call of this thread into one write transaction for its lifetime: a
    // settings routine that reads and writes back a few hundred values then costs one commit, not
    // one per value. Other threads and programs wait for it (keep it short). A call inside it that
    // fails undoes only its own part. When the transaction cannot begin, calls run on their own.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Runs 'work' in one read (shared) or write (exclusive) transaction and returns its result, or
    // the error code when the database cannot be used or stays locked beyond the busy timeout.
    LONG Read(const std::function<LONG()>& work);
    LONG Write(const std::function<LONG()>& work);

    // Row operations; only inside Read or Write.
    std::optional<KeyId> FindChild(KeyId parent, const std::string& name);
    KeyId AddChild(KeyId parent, const std::string& name);
    bool KeyExists(KeyId key);
    bool HasChildren(KeyId key);
    std::optional<SubKey> ChildAt(KeyId key, DWORD index);
    // Removes the key's values and its subkeys with everything below; with withKey the key too.
    void DeleteTree(KeyId key, bool withKey);
    std::optional<Value> GetValue(KeyId key, const std::string& name);
    std::optional<Value> ValueAt(KeyId key, DWORD index);
    // A new value goes after the others; an existing one keeps its place and the case of its name.
    void SetValue(KeyId key, const std::string& name, DWORD type, const std::string& data);
    bool DeleteValue(KeyId key, const std::string& name);
    KeyInfo Info(KeyId key);
    // Marks the key as changed now.
    void Touch(KeyId key);

    // Host path (UTF-8) of the database in use, opening it if needed.
    std::string Path();
    // The host path the damaged database was moved to at this process's opening, or "".
    std::string SetAsideFile();
    // Closes the database; the next use opens it again from the environment.
    void Close();

    ~CSettingsStore();

private:
    CSettingsStore() = default;
    struct Db;
    LONG Run(bool write, const std::function<LONG()>& work);
    Db& Open();
    void BeginBatch();
    void EndBatch();

    std::recursive_mutex m_mutex; // recursive: a batch holds it while its thread's calls run
    int m_batchDepth = 0;
    bool m_batchOpen = false; // the batch's transaction has begun
    std::unique_ptr<Db> m_db;
    std::string m_setAside;
};
