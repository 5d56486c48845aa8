// CCrashFile: the crash copy of a running test, a complete test file that survives the program's
// death. The first test's copy is "C:\KELM\TORVI_TEMP.tmp"; a test that runs while another one's
// copy is there gets a copy of its own beside it ("TORVI_TEMP_2.tmp", ...), so that no test's copy
// is ever written over by another test.
//
// Every new result row only wakes the writer thread (constant cost on the acquisition thread).
// The writer takes a snapshot of the document (made under the shared lock by the snapshot
// function) and writes it outside the lock to a temporary file that is flushed and renamed over
// the copy, so a crash at any moment leaves the last complete copy. Rows that arrive during a write
// go into the next one. The copy is readable by its user only (FileSystem::NewFileMode).
//
// A copy that cannot be written (the disk full, the folder read-only, a snapshot that fails) leaves
// the last one in place and the test running; the writer tells its owner at once, and again when a
// copy is written again (the 'changed' function, called on the writer thread).
//
// At start-up the copies left behind by a crash are offered back (OfferLeftOver).
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CCrashFile {
public:
    using Snapshot = std::function<std::vector<BYTE>()>;
    using Changed = std::function<void()>;

    // The first copy's path on the program's drive; the others are numbered beside it.
    static CString FirstPath();

    explicit CCrashFile(Snapshot snapshot, Changed changed = {});
    // Stops the writer (a write in progress ends first); the copy stays.
    ~CCrashFile();
    CCrashFile(const CCrashFile&) = delete;
    CCrashFile& operator=(const CCrashFile&) = delete;

    // Writes the first copy and starts the writer; FALSE when the copy cannot be written. The copy
    // keeps its path from one Open to the next; the first Open takes the first path that holds no
    // file.
    BOOL Open();
    BOOL IsOpen() const;
    // This test's copy; empty until a copy was written.
    CString GetPath() const;
    // Asks for a new copy; returns at once.
    void Update();
    // Stops the writer; the file stays.
    void Close();
    // Stops the writer and deletes the copy.
    void Remove();
    // Waits until every asked copy is written (for tests and for the end of a test).
    void Flush();
    // Copies written and copies that failed (the previous copy stayed).
    int GetWriteCount() const;
    int GetFailureCount() const;
    // From a copy that failed until one is written again.
    bool IsFailing() const;

    // At start-up: for each copy left behind (the first path and the numbered ones), asks the user
    // (37941). Yes opens it as a modified test that is not yet in a file; No keeps it aside under a
    // dated name. The copy is moved aside either way, so that no test writes over it; a copy that
    // cannot be moved stays where it is (37942), and the next tests' copies go beside it.
    static void OfferLeftOver();
    // The dated name a left-over copy is kept under: "TORVI_TEMP yyyy-mm-dd hh-mm-ss.tmp" beside
    // it, from the time it was written last (a number is added when that name is taken).
    static CString AsideName(const CString& path);

private:
    void Run();
    // One copy from a fresh snapshot at the path: the system's error code, ERROR_SUCCESS when it
    // was written. 'claim' writes only where no file is.
    DWORD WriteCopy(const CString& path, bool claim);
    // Takes the first numbered path free in this process and on the disk; FALSE when none.
    BOOL ClaimPath();
    void ReleasePath();
    void Stop();

    Snapshot m_snapshot;
    Changed m_changed;
    CString m_path; // set by Open on the interface thread, read by the writer while it runs
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::thread m_thread;
    bool m_bRunning = false;
    bool m_bPending = false;
    bool m_bWriting = false;
    bool m_bStop = false;
    bool m_bFailing = false;
    int m_nWrites = 0;
    int m_nFailures = 0;
};
