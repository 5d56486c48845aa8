#include "documents/CrashFile.h"

#include "../../resources/Vamber/resource.h"
#include "documents/VamberDoc.h"
#include "application/VamberApp.h"

#include "core/AtomicFile.h"
#include "core/WinStyles.h"
#include "core/Exceptions.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/LastError.h"
#include "ui/DocTemplate.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <memory>
#include <set>

namespace {

constexpr const char* CrashFolder = "C:\\KELM";
constexpr const char* CrashName = "TORVI_TEMP";
constexpr const char* CrashExtension = ".tmp";
// Tests running at once and copies left over that could not be moved aside: far more than a
// laboratory has.
constexpr int MaxCopies = 99;

// The paths that copies of this process hold (upper case: names match ignoring case); another
// process's copies and the copies left over are kept apart by the files themselves.
std::mutex claimsLock;
std::set<CString> claims;

CString Key(const CString& path)
{
    CString key = path;
    key.MakeUpper();
    return key;
}

// Copy n (1-based): "TORVI_TEMP.tmp", "TORVI_TEMP_2.tmp", ...
CString CopyName(int n)
{
    CString name = CrashName;
    if (n > 1)
        name.AppendFormat("_%d", n);
    return name + CrashExtension;
}

CString InCrashFolder(const CString& name) { return CString(CrashFolder) + "\\" + name; }

bool IsCopyName(const CString& name)
{
    for (int n = 1; n <= MaxCopies; ++n)
        if (name.CompareNoCase(CopyName(n)) == 0)
            return true;
    return false;
}

// What a snapshot may throw (the framework's archive and memory exceptions, a failed allocation)
// is a copy that failed: the writer goes on, and so does the test.
DWORD TakeSnapshot(const CCrashFile::Snapshot& snapshot, std::vector<BYTE>& bytes)
{
    try {
        bytes = snapshot();
        return ERROR_SUCCESS;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::exception&) {
    }
    return ERROR_GEN_FAILURE;
}

// Asks about one copy left over and moves it aside.
void OfferCopy(const CString& path)
{
    CString aside = CCrashFile::AsideName(path);
    if (!::MoveFile(path, aside)) {
        // Left where it is: it is offered again at the next start, and no test's copy takes its
        // path meanwhile.
        CString text;
        text.Format(IDS_CRASH_FILE_KEPT_FAILED, path.GetString());
        MsgBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString question;
    question.Format(IDS_CRASH_FILE_OFFER, aside.GetString());
    if (MsgBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CVamberApp& app = theApp();
    CDocTemplate* docTemplate = app.GetDocTemplate(app.GetTestKindOfFile(aside));
    auto* doc = docTemplate ? dynamic_cast<CVamberDoc*>(docTemplate->OpenDocumentFile(aside)) : nullptr;
    if (!doc)
        return; // the open said why; the copy stays aside
    // Not the file of the test: saving asks where the test goes.
    doc->SetPathName("", FALSE);
    doc->SetTitle(doc->GetPatientTitle().IsEmpty() ? CString("TorviTest") : doc->GetPatientTitle());
    doc->SetModifiedFlag(TRUE);
    doc->SetRecoveredFrom(aside);
}

} // namespace

CString CCrashFile::FirstPath() { return InCrashFolder(CopyName(1)); }

CCrashFile::CCrashFile(Snapshot snapshot, Changed changed)
    : m_snapshot(std::move(snapshot)), m_changed(std::move(changed))
{}

CCrashFile::~CCrashFile()
{
    Close();
    ReleasePath();
}

BOOL CCrashFile::Open()
{
    Close();
    FileSystem::CreateDirectories(CrashFolder);
    if (m_path.IsEmpty() ? !ClaimPath() : WriteCopy(m_path, false) != ERROR_SUCCESS)
        return FALSE;
    std::lock_guard guard(m_lock);
    m_bStop = false;
    m_bPending = false;
    m_bFailing = false;
    m_bRunning = true;
    m_thread = std::thread([this] { Run(); });
    return TRUE;
}

BOOL CCrashFile::ClaimPath()
{
    for (int n = 1; n <= MaxCopies; ++n) {
        const CString path = InCrashFolder(CopyName(n));
        {
            std::lock_guard guard(claimsLock);
            if (!claims.insert(Key(path)).second)
                continue;
        }
        // Written only where no file is: a copy of another test, or one left over, stays as it is.
        const DWORD error = WriteCopy(path, true);
        if (error == ERROR_SUCCESS) {
            m_path = path;
            return TRUE;
        }
        std::lock_guard guard(claimsLock);
        claims.erase(Key(path));
        if (error != DWORD(ERROR_FILE_EXISTS))
            return FALSE;
    }
    return FALSE;
}

void CCrashFile::ReleasePath()
{
    if (m_path.IsEmpty())
        return;
    std::lock_guard guard(claimsLock);
    claims.erase(Key(m_path));
    m_path.Empty();
}

CString CCrashFile::GetPath() const { return m_path; }

BOOL CCrashFile::IsOpen() const
{
    std::lock_guard guard(m_lock);
    return m_bRunning;
}

void CCrashFile::Update()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_bRunning)
            return;
        m_bPending = true;
    }
    m_wake.notify_one();
}

void CCrashFile::Stop()
{
    std::thread thread;
    {
        std::lock_guard guard(m_lock);
        if (!m_bRunning && !m_thread.joinable())
            return;
        m_bStop = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_one();
    if (thread.joinable())
        thread.join();
    std::lock_guard guard(m_lock);
    m_bRunning = false;
    m_bPending = false;
    m_idle.notify_all();
}

void CCrashFile::Close() { Stop(); }

void CCrashFile::Remove()
{
    Close();
    if (!m_path.IsEmpty())
        ::DeleteFile(m_path);
    ReleasePath();
}

void CCrashFile::Flush()
{
    std::unique_lock guard(m_lock);
    m_idle.wait(guard, [this] { return !m_bRunning || (!m_bPending && !m_bWriting); });
}

int CCrashFile::GetWriteCount() const
{
    std::lock_guard guard(m_lock);
    return m_nWrites;
}

int CCrashFile::GetFailureCount() const
{
    std::lock_guard guard(m_lock);
    return m_nFailures;
}

bool CCrashFile::IsFailing() const
{
    std::lock_guard guard(m_lock);
    return m_bFailing;
}

void CCrashFile::Run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_bStop || m_bPending; });
        // A stop writes what was asked for first: the last rows of a test reach the copy.
        if (!m_bPending)
            break;
        m_bPending = false;
        m_bWriting = true;
        guard.unlock();
        const bool written = WriteCopy(m_path, false) == ERROR_SUCCESS;
        guard.lock();
        ++(written ? m_nWrites : m_nFailures);
        const bool changed = written == m_bFailing;
        m_bFailing = !written;
        if (changed && m_changed) {
            // Told before the write counts as done, so that whoever waits for it finds the news.
            guard.unlock();
            m_changed();
            guard.lock();
        }
        m_bWriting = false;
        if (!m_bPending)
            m_idle.notify_all();
    }
    m_bRunning = false;
    m_idle.notify_all();
}

DWORD CCrashFile::WriteCopy(const CString& path, bool claim)
{
    std::vector<BYTE> bytes;
    if (const DWORD error = TakeSnapshot(m_snapshot, bytes); error != ERROR_SUCCESS)
        return error;
    CAtomicFile file;
    if (file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit(claim))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : DWORD(ERROR_GEN_FAILURE);
}

CString CCrashFile::AsideName(const CString& path)
{
    CFileStatus status;
    COleDateTime written = CFile::GetStatus(path, status) ? status.m_mtime : COleDateTime::GetCurrentTime();
    CString stem = path.Left(path.GetLength() - 4) + " " + written.Format("%Y-%m-%d %H-%M-%S");
    CString name = stem + ".tmp";
    for (int n = 2; FileSystem::Exists(name); ++n) {
        CString numbered;
        numbered.Format("%s (%d).tmp", stem.GetString(), n);
        name = numbered;
    }
    return name;
}

void CCrashFile::OfferLeftOver()
{
    std::vector<FileSystem::FolderEntry> entries;
    if (!FileSystem::ListFolder(CrashFolder, entries))
        return;
    for (const FileSystem::FolderEntry& entry : entries) {
        const CString path = InCrashFolder(entry.name);
        bool held = false;
        {
            std::lock_guard guard(claimsLock);
            held = claims.count(Key(path)) != 0;
        }
        if (!entry.isDirectory && IsCopyName(entry.name) && !held)
            OfferCopy(path);
    }
}
