/*
 * Runs the external Brevan program for a test and exchanges data with it; one class serves both
 * processes. At the client end it is a dialog that starts Brevan, waits for its window to
 * register, hands over the patient and ends the run when a result, cancel or error message
 * arrives. At the program end it sends or posts those messages to the client's dialog. Archives
 * travel through the clipboard, not in the messages, so the data is written before the message or
 * answer that announces it. m_hBrevan is the other side's window at either end.
 */
#include "spirometry/BrevanLink.h"

#include "core/Archive.h"
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/Kernel.h"
#include "core/MemFile.h"
#include "framework/KelmApp.h"
#include "ipc/Bus.h"
#include "ipc/ProcessApi.h"
#include "parameters/Param.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"
#include "ui/WaitCursor.h"
#include "ui/WmMacros.h"
#include "utilities/ClipboardData.h"

#include "../../resources/Tolmar/resource.h"

#include <QEventLoop>

#include <memory>

IMPLEMENT_DYNAMIC(CBrevanLink, CDialog)

BEGIN_MESSAGE_MAP(CBrevanLink, CDialog)
    ON_WM_TIMER()
    ON_MESSAGE(WM_BREVAN_GETDATA, OnGetData)
    ON_MESSAGE(WM_BREVAN_RESULT, OnSetTestResult)
    ON_MESSAGE(WM_BREVAN_CANCEL, OnRunTestCancel)
    ON_MESSAGE(WM_BREVAN_ERROR, OnRunTestError)
    ON_MESSAGE(WM_BREVAN_SETHWND, OnSetHwnd)
    ON_MESSAGE(WM_BREVAN_SAVED, OnSetSavedTest)
    ON_MESSAGE(WM_BREVAN_CLOSING, OnBrevanClosing)
END_MESSAGE_MAP()

namespace {

// Both timers arrive in OnTimer, which tells them apart by id.
constexpr UINT_PTR kCancelTimer = 1;
constexpr UINT kCancelDelayMs = 5000;
constexpr UINT_PTR kConnectTimer = 2;
constexpr UINT kConnectPollMs = 100;
// Counted from the return of Create, so the start of the process and its idle wait do not use up
// this time.
constexpr DWORD kConnectTimeoutMs = 12000;
constexpr DWORD kIdleTimeoutMs = 10000;
// A link dialog that does not answer within this time is taken as gone.
constexpr UINT kSendTimeoutMs = 10000;
constexpr const char* kExtraParamName = "FVRejectManv";

const char* CommandName(int command)
{
    switch (command) {
    case CBrevanLink::Execute:
        return CBrevanLink::GetExecuteCmdName();
    case CBrevanLink::Save:
        return CBrevanLink::GetSaveCmdName();
    case CBrevanLink::FreeOpenCmd:
        return CBrevanLink::GetFreeOpenCmdName();
    default:
        return "";
    }
}

// A copy of the patient carrying 'testInfo' (taken over; null: none).
CPatientData* PatientCopy(const CPatientData& patient, CTestInfo* testInfo)
{
    // The new test info is set on the copy only; the caller's patient is left as it is.
    auto* copy = new CPatientData(patient);
    copy->SetTestInfo(testInfo);
    return copy;
}

} // namespace

CBrevanLink::CBrevanLink(CWnd* parent) : CDialog(IDD_BREVAN_LINK, parent)
{
    m_resultDate.SetStatus(COleDateTime::null);
}

CBrevanLink::~CBrevanLink()
{
    if (m_hWnd) {
        // A save connection still open: the main window was disabled for it.
        if (CWnd* main = AfxGetMainWnd())
            main->EnableWindow(TRUE);
        TerminateClient();
        DestroyWindow();
    }
    // Still set only when there was no window, as TerminateClient clears it. Closing the handle
    // does not end the process.
    if (m_hProcess)
        CloseHandle(m_hProcess);
    if (m_bWaitCursor)
        WaitCursor::End();
    DropData();
    delete m_pResult;
    delete m_pSaved;
}

// ------------------------------------------------------------------------------ client end

CString CBrevanLink::GetBrevanPath()
{
    if (CKelmApp* app = KelmGetApp())
        return app->GetBrevanPath();
    return "C:\\Kelm\\Brevan.exe";
}

// Only parameter 1 exists; other numbers are ignored. The value goes on the command line at the
// next start, so it does not reach a Brevan already running.
void CBrevanLink::SetParam(int number, const char* value)
{
    if (number != 1)
        return;
    m_bExtraParam = 1;
    m_strExtraParam = value ? value : "";
}

const char* CBrevanLink::GetParamName(int number)
{
    return number == 1 ? kExtraParamName : "";
}

// Replaces the data of the last run. The link keeps its own patient copy until DropData, and
// testInfo passes to that copy, so the caller must not delete it.
void CBrevanLink::TakeData(const char* testId, const CPatientData& patient, CTestInfo* testInfo, const char* saveFolder)
{
    DropData();
    m_strTestID = testId;
    m_strSaveDir = saveFolder ? saveFolder : "";
    m_pPatient = PatientCopy(patient, testInfo);
}

void CBrevanLink::DropData()
{
    m_strTestID.Empty();
    delete m_pPatient;
    m_pPatient = nullptr;
}

// Runs one command from start to finish inside DoModal: OnInitDialog starts Brevan, and the EndRun
// of a message handler closes the dialog. m_nRunResult is cleared first because zero means still
// running and EndRun ignores calls once it is set.
int CBrevanLink::RunModal(const char* command, const char* testId, const CPatientData& patient, CTestInfo* testInfo,
                          const char* saveFolder)
{
    TakeData(testId, patient, testInfo, saveFolder);
    m_strCommand = command;
    m_nRunResult = 0;
    INT_PTR answer = DoModal();
    DropData();
    // A dialog that could not be shown, or a loop ended from outside, counts as failed; Cancel
    // pressed on a dialog that ended through its own button is IDCANCEL == Cancelled.
    int result = m_nRunResult ? m_nRunResult : answer == IDCANCEL ? int(Cancelled) : int(Failed);
    if (result == Failed)
        AfxMessageBox(IDS_BREVAN_FAILED, MB_OK | MB_ICONSTOP);
    return result;
}

// result and resultDate are written only on Done, and result then belongs to the caller. A null
// testDate sends no test info; a given one must be valid.
int CBrevanLink::ExecuteTest(const char* testId, CPatientData* patient, COleDateTime* testDate, CParam*& result,
                             COleDateTime* resultDate, const char* saveFolder)
{
    if (!testId || !patient || !patient->Valid() || (testDate && testDate->GetStatus() != COleDateTime::valid))
        return Failed;
    CTestInfo* info = nullptr;
    if (testDate) {
        info = new CTestInfo;
        info->m_testDate = *testDate;
    }
    delete m_pResult;
    m_pResult = nullptr;
    int done = RunModal(GetExecuteCmdName(), testId, *patient, info, saveFolder);
    if (done == Done) {
        result = m_pResult;
        m_pResult = nullptr;
        if (resultDate)
            *resultDate = m_resultDate;
    }
    return done;
}

int CBrevanLink::FreeOpen(CPatientData* patient)
{
    if (!patient)
        return Failed;
    // The test id is a filler: GetData at the other end refuses an empty one.
    return RunModal(GetFreeOpenCmdName(), "FreeOpen", *patient, nullptr, "");
}

// Opens the dialog modeless, so that later saves can reuse it and the running Brevan. RunLoop
// waits until the connect timer sees a registered window. After a failure SaveTest stops the
// process and destroys a window that is left.
int CBrevanLink::ConnectForSaving()
{
    m_strCommand = GetSaveCmdName();
    m_nRunResult = 0;
    m_hBrevan = nullptr;
    // Create runs OnInitDialog, and so StartBrevan, before it returns. No loop or modal dialog is
    // there to be ended yet, so a failed start shows only in m_nRunResult.
    if (!Create(IDD_BREVAN_LINK, m_pParentWnd) || m_nRunResult == Failed) {
        if (m_hWnd)
            DestroyWindow();
        return Failed;
    }
    m_dwStartTime = GetTickCount();
    if (!SetTimer(kConnectTimer, kConnectPollMs))
        return Failed;
    int connected = RunLoop();
    KillTimer(kConnectTimer);
    if (connected != Done)
        return Failed;
    // A modeless dialog does not block the main window by itself. It stays disabled between saves,
    // until the connection is given up.
    if (CWnd* main = AfxGetMainWnd())
        main->EnableWindow(FALSE);
    CenterWindow();
    EnableWindow(TRUE);
    ShowWindow(SW_SHOW);
    return Done;
}

// Sends one test to the connected Brevan, connecting first if needed. saved is set only on Done
// and then belongs to the caller; the connection stays open for the next call.
int CBrevanLink::SaveTest(const char* testId, CPatientData* patient, CObject*& saved, const COleDateTime& testDate,
                          const char* saveFolder)
{
    // A Brevan that has gone since the last save is started again.
    if (m_hWnd && !m_hProcess) {
        if (CWnd* main = AfxGetMainWnd())
            main->EnableWindow(TRUE);
        DestroyWindow();
    }
    if (!m_hWnd && ConnectForSaving() != Done) {
        TerminateClient();
        if (m_hWnd)
            DestroyWindow();
        AfxMessageBox(IDS_BREVAN_FAILED, MB_OK | MB_ICONSTOP);
        return Failed;
    }
    if (!testId || !patient || !patient->Valid())
        return Failed;
    auto* info = new CTestInfo;
    info->m_strTestKind = testId;
    info->m_testDate = testDate;
    TakeData(testId, *patient, info, saveFolder);
    delete m_pSaved;
    m_pSaved = nullptr;
    // Connecting left Done here; without the reset RunLoop would skip its wait and return that.
    m_nRunResult = 0;
    int result = Failed;
    if (::PostMessage(m_hBrevan, WM_COMMAND, ID_BREVAN_SAVE, 0))
        result = RunLoop();
    DropData();
    if (result == Done) {
        saved = m_pSaved;
        m_pSaved = nullptr;
    }
    return result;
}

// Blocks the caller while messages and timers are still handled, until EndRun sets a result and
// quits the local loop. A result already present skips the event loop, since no later EndRun would
// quit it.
int CBrevanLink::RunLoop()
{
    m_bInLoop = true;
    if (const auto& hook = UiHooks::ModalDialogHook()) {
        // Tests drive the loop as they drive a modal dialog.
        INT_PTR answer = hook(*this);
        if (!m_nRunResult)
            m_nRunResult = int(answer);
    } else if (!m_nRunResult) {
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec();
        m_pLoop = nullptr;
    }
    m_bInLoop = false;
    // Ended by the program's end rather than by Brevan: nothing arrived.
    if (!m_nRunResult)
        m_nRunResult = Failed;
    return m_nRunResult;
}

// The first result wins; later ones are dropped until a new run clears the field. Within RunLoop
// this quits the loop, in a modal run it closes the dialog, and for a save outside the loop it
// only stores the result.
void CBrevanLink::EndRun(int result)
{
    if (m_nRunResult)
        return;
    m_nRunResult = result;
    if (m_bInLoop) {
        if (m_pLoop)
            m_pLoop->exit(0);
    } else if (m_strCommand != GetSaveCmdName()) {
        // Done, Cancelled and Failed are IDOK, IDCANCEL and IDABORT as dialog results.
        EndDialog(result);
    }
}

BOOL CBrevanLink::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pCancel = GetDlgItem(IDCANCEL);
    // Cancel is refused at first, but only if the timer that gives it back could be set.
    if (SetTimer(kCancelTimer, kCancelDelayMs))
        SetCancelEnabled(false);
    StartBrevan();
    return TRUE;
}

void CBrevanLink::StartBrevan()
{
    CString path = GetBrevanPath();
    CString commandLine;
    // The window handle goes along as a decimal number, by which Brevan can address this dialog: a
    // value of 1234 ends this part with " 1234". The path is quoted because it may contain spaces.
    commandLine.Format("\"%s\" /%s %u", path.GetString(), m_strCommand.GetString(), unsigned(HandleValue(m_hWnd)));
    if (m_bExtraParam) {
        CString extra;
        extra.Format(" /%s %s", kExtraParamName, m_strExtraParam.GetString());
        commandLine += extra;
    }
    CWaitCursor wait;
    STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcess(path, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        EndRun(Failed);
        return;
    }
    // The thread handle is not needed. The process handle marks Brevan as running and serves to
    // stop it; the id identifies its messages.
    CloseHandle(pi.hThread);
    m_hProcess = pi.hProcess;
    m_processId = pi.dwProcessId;
    // Non-zero is a time-out or an error: a Brevan not ready for input within 10 seconds counts as
    // failed.
    if (WaitForInputIdle(m_hProcess, kIdleTimeoutMs) != 0) {
        TerminateClient();
        EndRun(Failed);
    }
}

// A registered Brevan is asked to close by message; one without a known window is killed. Either
// way m_hProcess becomes null, which makes FromBrevan reject late messages and SaveTest start a
// new Brevan.
void CBrevanLink::TerminateClient()
{
    if (!m_hProcess)
        return;
    CWaitCursor wait;
    if (m_hBrevan) {
        CloseHandle(m_hProcess);
        ::PostMessage(m_hBrevan, WM_COMMAND, ID_BREVAN_CLOSE, 0);
        m_hBrevan = nullptr;
    } else {
        TerminateProcess(m_hProcess, 1);
        CloseHandle(m_hProcess);
    }
    m_hProcess = nullptr;
    // The process id stays: Brevan's last posts may still arrive and are ignored by the run's end.
}

bool CBrevanLink::FromBrevan() const
{
    // Once Brevan is stopped its late messages belong to no run.
    return m_hProcess && m_processId != 0 && DWORD(CBus::SenderProcess()) == m_processId;
}

// m_bWaitCursor pairs each Begin with one End: disabling twice begins the wait cursor once, and
// the destructor ends one still showing.
void CBrevanLink::SetCancelEnabled(bool enabled)
{
    if (m_pCancel)
        m_pCancel->EnableWindow(enabled);
    // While Cancel is refused the user sees that the program is busy.
    if (!enabled && !m_bWaitCursor)
        WaitCursor::Begin();
    else if (enabled && m_bWaitCursor)
        WaitCursor::End();
    m_bWaitCursor = !enabled;
}

void CBrevanLink::OnTimer(UINT_PTR id)
{
    if (id == kCancelTimer) {
        KillTimer(kCancelTimer);
        SetCancelEnabled(true);
    } else if (id == kConnectTimer) {
        // OnSetHwnd only notes the window; this poll turns it into the end of the connect loop.
        // The unsigned difference also holds when the tick count wraps: from 4294967000 to 200 is
        // 496 ms.
        if (m_hBrevan)
            EndRun(Done);
        else if (GetTickCount() - m_dwStartTime > kConnectTimeoutMs)
            EndRun(Failed);
    } else {
        CDialog::OnTimer(id);
    }
}

void CBrevanLink::OnCancel()
{
    // The cancel command may come by another way than the button, so it is refused for as long as
    // the button is.
    if (m_pCancel && !m_pCancel->IsWindowEnabled())
        return;
    TerminateClient();
    EndRun(Cancelled);
}

LRESULT CBrevanLink::OnSetHwnd(WPARAM wParam, LPARAM)
{
    HWND window = HandleFromValue(DWORD(wParam));
    DWORD owner = 0;
    // Only the Brevan we started may register, and only a window of its own.
    if (!FromBrevan() || !window || !GetWindowThreadProcessId(window, &owner) || owner != m_processId)
        return Failed;
    m_hBrevan = window;
    return Done;
}

// Answers GetData: the clipboard is filled before this returns, so Brevan can read as soon as it
// gets Done. GetData must read in the order written here: test id, patient, save folder.
LRESULT CBrevanLink::OnGetData(WPARAM, LPARAM)
{
    if (!FromBrevan() || !m_hBrevan)
        return Failed;
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, 4096);
    try {
        CArchive ar(&file, CArchive::store);
        ar << m_strTestID;
        ar << static_cast<const CObject*>(m_pPatient);
        ar << m_strSaveDir;
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return Failed;
    }
    // Brevan has asked for its data and so is working; Cancel need not wait for the timer.
    SetCancelEnabled(true);
    KillTimer(kCancelTimer);
    return WriteClipboardData(file) ? Done : Failed;
}

LRESULT CBrevanLink::OnSetTestResult(WPARAM, LPARAM)
{
    if (!FromBrevan() || m_nRunResult)
        return 0;
    // One result message ends the run whether or not its data can be loaded, so Brevan is told to
    // close first.
    TerminateClient();
    CMemFile file;
    if (!ReadClipboardData(file)) {
        EndRun(Failed);
        return 0;
    }
    std::unique_ptr<CParam> result;
    try {
        CArchive ar(&file, CArchive::load);
        result.reset(static_cast<CParam*>(ar.ReadOwnedObject(RUNTIME_CLASS(CParam))));
        ar >> m_resultDate;
        ar.Close();
    } catch (CException* e) {
        e->Delete();
    }
    delete m_pResult;
    m_pResult = result.release();
    // No object, whether a null one was sent or loading threw before it was read, counts as
    // Cancelled; Failed is for an unreadable clipboard.
    EndRun(m_pResult ? Done : Cancelled);
    return 0;
}

// Unlike a test result, a saved test leaves Brevan running for the next save. Outside RunLoop no
// SaveTest is waiting, so the message is dropped.
LRESULT CBrevanLink::OnSetSavedTest(WPARAM, LPARAM)
{
    if (!FromBrevan() || !m_bInLoop)
        return 0;
    CMemFile file;
    if (!ReadClipboardData(file)) {
        EndRun(Failed);
        return 0;
    }
    std::unique_ptr<CObject> saved;
    try {
        CArchive ar(&file, CArchive::load);
        saved.reset(ar.ReadOwnedObject(RUNTIME_CLASS(CObject)));
        ar.Close();
    } catch (CException* e) {
        e->Delete();
    }
    delete m_pSaved;
    m_pSaved = saved.release();
    EndRun(Done);
    return 0;
}

// The sender must be checked before TerminateClient, which clears the process handle that
// FromBrevan tests.
LRESULT CBrevanLink::OnRunTestCancel(WPARAM, LPARAM)
{
    if (!FromBrevan())
        return 0;
    TerminateClient();
    EndRun(Cancelled);
    return 0;
}

LRESULT CBrevanLink::OnRunTestError(WPARAM, LPARAM)
{
    if (!FromBrevan())
        return 0;
    TerminateClient();
    EndRun(Failed);
    return 0;
}

LRESULT CBrevanLink::OnBrevanClosing(WPARAM, LPARAM)
{
    if (!FromBrevan())
        return 0;
    // The client window is told even when no run is waiting, as between two saves, where EndRun
    // changes nothing.
    if (m_hClient)
        ::PostMessage(m_hClient, WM_COMMAND, ID_BREVAN_CLOSED, 0);
    TerminateClient();
    EndRun(Cancelled);
    return 0;
}

// ----------------------------------------------------------------------------- program end

int CBrevanLink::SetHwnd(HWND linkWindow, HWND ownWindow, int command)
{
    if (!linkWindow || !ownWindow)
        return Failed;
    m_hBrevan = linkWindow;
    m_strCommand = CommandName(command);
    DWORD_PTR answer = Failed;
    // Sent rather than posted because the answer is needed: OnSetHwnd in the client gives Done or
    // Failed.
    if (!SendMessageTimeout(linkWindow, WM_BREVAN_SETHWND, WPARAM(HandleValue(ownWindow)), 0, SMTO_ABORTIFHUNG,
                            kSendTimeoutMs, &answer))
        return Failed;
    return int(answer);
}

int CBrevanLink::GetData()
{
    if (!m_hBrevan)
        return Failed;
    DWORD_PTR answer = Failed;
    if (!SendMessageTimeout(m_hBrevan, WM_BREVAN_GETDATA, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer))
        return Failed;
    if (answer != Done)
        return int(answer);
    // Old data goes first, so that a load that breaks off cannot pass as complete with parts of
    // the previous one.
    DropData();
    m_strSaveDir.Empty();
    CMemFile file;
    if (ReadClipboardData(file)) {
        try {
            CArchive ar(&file, CArchive::load);
            ar >> m_strTestID;
            m_pPatient = static_cast<CPatientData*>(ar.ReadOwnedObject(RUNTIME_CLASS(CPatientData)));
            ar >> m_strSaveDir;
            ar.Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    if (!m_strTestID.IsEmpty() && m_pPatient && m_pPatient->Valid())
        return Done;
    DropData();
    m_strSaveDir.Empty();
    return Failed;
}

// The caller takes over the patient; a further call gives null until GetData loads another.
CPatientData* CBrevanLink::GetPatient()
{
    CPatientData* patient = m_pPatient;
    m_pPatient = nullptr;
    return patient;
}

// Non-zero means posted, unlike the methods that return Done or Failed, where Failed is non-zero
// too. The object precedes the date, as OnSetTestResult reads them. Posting does not wait, so
// success does not tell whether the client could load the data.
int CBrevanLink::PostArchived(const CObject* object, const COleDateTime* date, UINT message)
{
    if (!m_hBrevan)
        return 0;
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, 4096);
    try {
        CArchive ar(&file, CArchive::store);
        ar << object;
        if (date)
            ar << *date;
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    return WriteClipboardData(file) && PostToLink(message);
}

int CBrevanLink::SetTestResult(const CParam* result, const COleDateTime& date)
{
    return PostArchived(result, &date, WM_BREVAN_RESULT);
}

int CBrevanLink::SetSavedTest(CObject* saved)
{
    // No date goes along, as OnSetSavedTest reads the object alone.
    return PostArchived(saved, nullptr, WM_BREVAN_SAVED);
}

int CBrevanLink::PostToLink(UINT message)
{
    return m_hBrevan && ::PostMessage(m_hBrevan, message, 0, 0);
}

void CBrevanLink::RunTestCancel()
{
    PostToLink(WM_BREVAN_CANCEL);
}

void CBrevanLink::RunTestError()
{
    PostToLink(WM_BREVAN_ERROR);
}

void CBrevanLink::BrevanClosing()
{
    PostToLink(WM_BREVAN_CLOSING);
}

// Gives 1 and forgets the link window if it is the one named. Later posts then go nowhere and
// GetData fails, until SetHwnd connects again.
int CBrevanLink::CancelTest(HWND window)
{
    if (!window || window != m_hBrevan)
        return 0;
    m_hBrevan = nullptr;
    return 1;
}
