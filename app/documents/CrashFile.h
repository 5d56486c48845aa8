// CCrashFile: the crash copy of a running test, "C:\KELM\TORVI_TEMP.tmp", a complete test file
// that survives the program's death.
//
// Every new result row only wakes the writer thread (constant cost on the acquisition thread).
// The writer takes a snapshot of the document (made under the shared lock by the snapshot
// function) and writes it outside the lock to a temporary file that is flushed and renamed over
// the copy, so a crash at any moment leaves the last complete copy. Rows that arrive during a write
// go into the next one. The copy is readable by its user only.
//
// At start-up a copy left behind by a crash is offered back (OfferLeftOver).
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

    // The copy's path on the program's drive.
    static CString GetPath();

    explicit CCrashFile(Snapshot snapshot);
    // Stops the writer (a write in progress ends first).
    ~CCrashFile();
    CCrashFile(const CCrashFile&) = delete;
    CCrashFile& operator=(const CCrashFile&) = delete;

    // Starts the writer once the folder is shown to take the file; FALSE when it cannot. A copy
    // of another document's test stops being written: there is one crash copy.
    BOOL Open();
    BOOL IsOpen() const;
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

    // At start-up: when a copy was left behind, asks the user (37941). Yes opens it as a modified
    // test that is not yet in a file; No keeps it aside under a dated name. The copy is moved aside
    // either way, so the next test cannot overwrite it.
    static void OfferLeftOver();
    // The dated name a left-over copy is kept under: "TORVI_TEMP yyyy-mm-dd hh-mm-ss.tmp" beside
    // it, from the time it was written last (a number is added when that name is taken).
    static CString AsideName(const CString& path);

private:
    void Run();
    bool Write(const std::vector<BYTE>& bytes);
    void Stop();

    Snapshot m_snapshot;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::thread m_thread;
    bool m_bRunning = false;
    bool m_bPending = false;
    bool m_bWriting = false;
    bool m_bStop = false;
    int m_nWrites = 0;
    int m_nFailures = 0;
};
