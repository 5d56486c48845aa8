#include "DtbLinkDlg.h"

#include "DtbPatient.h"
#include "DtbProtocol.h"
#include "resource.h"

#include "core/Archive.h"
#include "core/Clock.h"
#include "core/MemFile.h"
#include "core/Resources.h"
#include "core/Thread.h"
#include "ipc/Bus.h"
#include "ipc/Clipboard.h"
#include "ipc/ProcessApi.h"
#include "ui/WaitCursor.h"
#include "ui/WmMacros.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

using namespace DtbProtocol;

namespace {

// The command the dialog posts to itself once it is on screen, so that the exchange starts from
// the modal loop.
constexpr UINT ID_DTB_START = 2000;

// How long the program may take to come up. Generous, so that a busy machine does not fail a
// request; a program that is missing or never makes its window fails at once or when it is idle.
constexpr DWORD kIdleWaitMs = 10000;
constexpr DWORD kWatchStepMs = 500;
// How long a stop waits for the program to close by itself; one that stays is then ended.
constexpr DWORD kCloseGraceMs = 5000;
// Bound of the wait for a program that was just killed.
constexpr DWORD kKillWaitMs = 5000;
// The format request is a sent message: a program that hangs must not hang the request.
constexpr UINT kFormatWaitMs = 10000;
// The buffer of the archive that reads a patient from the clipboard.
constexpr int kArchiveBuffer = 4096;

// The results the program may send; anything else counts as failed.
int CheckedResult(WPARAM result)
{
    return result == DTB_DONE || result == DTB_CANCELLED ? int(result) : DTB_FAILED;
}

} // namespace

UINT WatchDatabaseProgram(LPVOID parameter)
{
    auto* watch = static_cast<DtbWatch*>(parameter);
    while (watch->nRun) {
        if (WaitForSingleObject(watch->hProcess, kWatchStepMs) == WAIT_OBJECT_0) {
            ::PostMessage(watch->hNotify, WM_DTB_PROGRAM_ENDED, 0, 0);
            return 1;
        }
    }
    return 0;
}

BEGIN_MESSAGE_MAP(CDtbLinkDlg, CDialog)
    ON_WM_SHOWWINDOW()
    ON_COMMAND(ID_DTB_START, OnStart)
    ON_MESSAGE(WM_DTB_SELECT_PATIENT, OnSelectReply)
    ON_MESSAGE(WM_DTB_SAVE_TEST, OnSaveReply)
    ON_MESSAGE(WM_DTB_PROGRAM_ENDED, OnProgramEnded)
END_MESSAGE_MAP()

CDtbLinkDlg::CDtbLinkDlg(UINT request, HGLOBAL block)
    : CDialog(IDD_DTB_LINK), m_hBlock(block), m_nRequest(request), m_pWatch(new DtbWatch)
{
}

CDtbLinkDlg::~CDtbLinkDlg()
{
    StopDatabaseProgram();
    delete m_pWatch;
    delete m_pPatient;
    if (m_hBlock)
        GlobalFree(m_hBlock);
}

BOOL CDtbLinkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (const Resources::ImageResource* icon = Resources::FindIcon(IDI_DTB_LINK)) {
        QImage image;
        if (image.loadFromData(icon->data, int(icon->size)))
            GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }
    m_nStarted = 0;
    return TRUE;
}

void CDtbLinkDlg::OnShowWindow(BOOL show, UINT status)
{
    // Only the dialog's own first show starts the exchange, not a show of its owner.
    if (show && status == 0 && !m_nStarted) {
        m_nStarted = 1;
        PostMessage(WM_COMMAND, ID_DTB_START, 0);
    }
}

// ------------------------------------------------------------------------------- the program

BOOL CDtbLinkDlg::StartDatabaseProgram()
{
    // The title is the program's only argument: it names its main window so, and that is how the
    // window is found.
    CString title;
    title.Format(kTitleFormat, GetTickCount());
    const CString commandLine = CString(kProgramFile) + title;

    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcess(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return FALSE;
    CloseHandle(info.hThread);

    HWND program = nullptr;
    if (WaitForInputIdle(info.hProcess, kIdleWaitMs) == 0) {
        program = ::FindWindow(nullptr, title);
        // A window of that title in another program is not ours to talk to.
        DWORD owner = 0;
        if (program && (GetWindowThreadProcessId(program, &owner), owner != info.dwProcessId))
            program = nullptr;
    }
    if (program) {
        m_pWatch->hNotify = m_hWnd;
        m_pWatch->hProcess = info.hProcess;
        m_pWatch->nRun = 1;
        m_pWatch->nStopRequested = 0;
        CWinThread* thread =
            AfxBeginThread(WatchDatabaseProgram, m_pWatch, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (thread && DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(), &m_hWatchThread,
                                      0, FALSE, DUPLICATE_SAME_ACCESS)) {
            thread->ResumeThread();
            m_hProgramWnd = program;
            m_dwProcessId = info.dwProcessId;
            return TRUE;
        }
        if (thread) {
            // Never resumed: it ends at once and deletes itself.
            m_pWatch->nRun = 0;
            thread->ResumeThread();
        }
        m_pWatch->hProcess = nullptr;
    }
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, kKillWaitMs);
    CloseHandle(info.hProcess);
    return FALSE;
}

void CDtbLinkDlg::StopDatabaseProgram()
{
    if (!m_hProgramWnd || m_pWatch->nStopRequested)
        return;
    CWaitCursor wait;
    m_pWatch->nStopRequested = 1;
    ::PostMessage(m_hProgramWnd, WM_COMMAND, IDCANCEL, 0);
    if (WaitForSingleObject(m_hWatchThread, kCloseGraceMs) != WAIT_OBJECT_0) {
        m_pWatch->nRun = 0;
        WaitForSingleObject(m_hWatchThread, INFINITE); // it ends at its next step
    }
    // A program that ignores the request would run on unseen: end it.
    if (WaitForSingleObject(m_pWatch->hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_pWatch->hProcess, 1);
        WaitForSingleObject(m_pWatch->hProcess, kKillWaitMs);
    }
    CloseHandle(m_hWatchThread);
    m_hWatchThread = nullptr;
    CloseHandle(m_pWatch->hProcess);
    m_pWatch->hProcess = nullptr;
    m_hProgramWnd = nullptr;
}

UINT CDtbLinkDlg::AskClipboardFormat()
{
    DWORD_PTR format = 0;
    if (!m_hProgramWnd ||
        !SendMessageTimeout(m_hProgramWnd, WM_DTB_GET_FORMAT, 0, 0, SMTO_NORMAL, kFormatWaitMs, &format))
        return 0;
    return UINT(format);
}

CDtbPatient* CDtbLinkDlg::DetachPatient()
{
    CDtbPatient* patient = m_pPatient;
    m_pPatient = nullptr;
    return patient;
}

// ------------------------------------------------------------------------------ the exchange

void CDtbLinkDlg::OnStart()
{
    if (!StartDatabaseProgram()) {
        EndExchange(DTB_FAILED);
        return;
    }
    if (m_nRequest == WM_DTB_SAVE_TEST) {
        const UINT format = AskClipboardFormat();
        if (!format || !PlaceBlock(format)) {
            EndExchange(DTB_FAILED);
            return;
        }
    }
    if (!::PostMessage(m_hProgramWnd, m_nRequest, WPARAM(HandleValue(m_hWnd)), LPARAM(m_nRequest)))
        EndExchange(DTB_FAILED);
}

bool CDtbLinkDlg::PlaceBlock(UINT format)
{
    if (!::OpenClipboard(m_hWnd))
        return false;
    if (EmptyClipboard() && SetClipboardData(format, m_hBlock))
        m_hBlock = nullptr; // the clipboard's now
    CloseClipboard();
    return m_hBlock == nullptr;
}

bool CDtbLinkDlg::FromProgram() const
{
    return m_dwProcessId != 0 && DWORD(CBus::SenderProcess()) == m_dwProcessId;
}

LRESULT CDtbLinkDlg::OnSelectReply(WPARAM result, LPARAM format)
{
    if (m_nRequest != WM_DTB_SELECT_PATIENT || !FromProgram())
        return 0;
    int nResult = CheckedResult(result);
    if (nResult == DTB_DONE) {
        delete m_pPatient;
        m_pPatient = ReadPatient(UINT(format));
        if (!m_pPatient)
            nResult = DTB_FAILED;
    }
    EndExchange(nResult);
    return 0;
}

CDtbPatient* CDtbLinkDlg::ReadPatient(UINT format)
{
    if (!format || !IsClipboardFormatAvailable(format) || !::OpenClipboard(m_hWnd))
        return nullptr;
    CDtbPatient* patient = nullptr;
    if (HGLOBAL block = GetClipboardData(format)) {
        // The file reads the clipboard's block in place and gives it back: the clipboard keeps it.
        CSharedFile file;
        file.SetHandle(block, FALSE);
        try {
            CArchive ar(&file, CArchive::load, kArchiveBuffer);
            patient = static_cast<CDtbPatient*>(ar.ReadOwnedObject(RUNTIME_CLASS(CDtbPatient)));
            ar.Close();
        } catch (CException* e) {
            e->Delete();
            delete patient;
            patient = nullptr;
        }
        file.Detach();
    }
    CloseClipboard();
    return patient;
}

LRESULT CDtbLinkDlg::OnSaveReply(WPARAM result, LPARAM)
{
    if (m_nRequest == WM_DTB_SAVE_TEST && FromProgram())
        EndExchange(CheckedResult(result));
    return 0;
}

void CDtbLinkDlg::OnCancel() { EndExchange(DTB_CANCELLED); }

void CDtbLinkDlg::EndExchange(int result)
{
    m_nResult = result;
    EndDialog(result);
}

LRESULT CDtbLinkDlg::OnProgramEnded(WPARAM, LPARAM)
{
    // Only our own watcher tells us this.
    if (DWORD(CBus::SenderProcess()) == GetCurrentProcessId() && !m_pWatch->nStopRequested)
        EndExchange(DTB_FAILED);
    return 0;
}
