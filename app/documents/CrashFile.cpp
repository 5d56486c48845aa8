#include "documents/CrashFile.h"

#include "../../resources/Vamber/resource.h"
#include "documents/VamberDoc.h"
#include "application/VamberApp.h"

#include "core/AtomicFile.h"
#include "core/WinStyles.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "ui/DocTemplate.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <memory>

namespace {

constexpr const char* CrashPath = "C:\\KELM\\TORVI_TEMP.tmp";
constexpr int CrashFileMode = 0600;

// The crash file whose copy lies at the path (the one opened last); a new test's copy takes the
// place of an older one.
std::mutex ownerLock;
CCrashFile* owner = nullptr;

CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

} // namespace

CString CCrashFile::GetPath() { return CrashPath; }

CCrashFile::CCrashFile(Snapshot snapshot) : m_snapshot(std::move(snapshot)) {}

CCrashFile::~CCrashFile()
{
    Close();
    std::lock_guard guard(ownerLock);
    if (owner == this)
        owner = nullptr;
}

BOOL CCrashFile::Open()
{
    Close();
    // The folder must take the file: a temporary file is made there and dropped.
    FileSystem::CreateDirectories(FolderOf(GetPath()));
    CAtomicFile probe;
    if (!probe.Open(GetPath(), CrashFileMode))
        return FALSE;
    probe.Abort();

    CCrashFile* previous = nullptr;
    {
        std::lock_guard guard(ownerLock);
        previous = owner;
        owner = this;
    }
    if (previous && previous != this)
        previous->Stop();

    std::lock_guard guard(m_lock);
    m_bStop = false;
    m_bPending = false;
    m_bRunning = true;
    m_thread = std::thread([this] { Run(); });
    return TRUE;
}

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
    // Another test's copy is not this test's to delete.
    std::lock_guard guard(ownerLock);
    if (owner != this)
        return;
    owner = nullptr;
    ::DeleteFile(GetPath());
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
        std::vector<BYTE> bytes = m_snapshot();
        bool written = Write(bytes);
        guard.lock();
        m_bWriting = false;
        ++(written ? m_nWrites : m_nFailures);
        if (!m_bPending)
            m_idle.notify_all();
    }
    m_bRunning = false;
    m_idle.notify_all();
}

bool CCrashFile::Write(const std::vector<BYTE>& bytes)
{
    return FileSystem::WriteFileAtomic(GetPath(), bytes.data(), bytes.size(), CrashFileMode);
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
    CString path = GetPath();
    if (!FileSystem::Exists(path))
        return;
    CString aside = AsideName(path);
    if (!::MoveFile(path, aside)) {
        // Left where it is: it is offered again at the next start, and the next test's copy
        // does not start (its Open finds the folder writable, but the user was told).
        MsgBox(IDS_CRASH_FILE_KEPT_FAILED, MB_OK | MB_ICONEXCLAMATION);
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
