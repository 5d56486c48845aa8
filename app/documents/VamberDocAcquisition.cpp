// The acquisition of CVamberDoc: the start, the worker that reads the measuring unit packet by
// packet, the stop and the end of a test.
//
// The worker touches no window and shows nothing: it posts commands to its own document (208, 997)
// and to the main window (226). What it shares with the interface thread (the run flags, the
// current packet and the breath maps, the application's live values) is read and written under the
// application's m_csShared, which the worker holds from the end of a frame read through the breath
// step and the packet hook, and never while it waits for the unit or sleeps.
#include "documents/VamberDoc.h"

#include "../../resources/Vamber/resource.h"
#include "measure/rows/BreathMap.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"
#include "documents/ChartPane.h"

#include "core/Clock.h"
#include "core/Handle.h"
#include "core/Thread.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"
#include "utilities/Files.h"
#include "utilities/Interface.h"
#include "ui/View.h"

namespace {

constexpr DWORD FrameTimeoutMs = 100;
constexpr DWORD PausedSleepMs = 100;
constexpr DWORD StopWaitMs = 3000;
constexpr int StopWaits = 4;
constexpr DWORD FinishDelayMs = 300;
constexpr DWORD PauseWaitMs = 5000;

// The named mutex the auxiliary device threads take around each pass; made once, kept open for the
// program's life so that they can open it by name.
void CreateThreadProgressMutex()
{
    static HANDLE mutex = [] {
        HANDLE h = CreateMutex(nullptr, TRUE, "THREAD_PROGRESS");
        if (h)
            ReleaseMutex(h);
        return h;
    }();
    (void)mutex;
}

} // namespace

void CVamberDoc::StartAcquisition()
{
    ASSERT_INTERFACE_THREAD();
    CVamberApp& app = theApp();
    {
        CSingleLock lock(&app.m_csShared, TRUE);
        app.m_dHRTick = app.m_dSpO2Tick = double(GetTickCount());
    }
    if (!m_pErgospirometer || !m_pErgospirometer->Open()) {
        MsgBox(IDS_INIT_PORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::unique_ptr<CWinThread> thread(
        AfxBeginThread(AcquisitionThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread) {
        m_pErgospirometer->Close();
        return;
    }
    thread->m_bAutoDelete = FALSE; // joined and deleted by the stop
    m_hAcquisitionThread = thread->m_hThread;
    m_pAcquisitionThread = std::move(thread);
    CreateThreadProgressMutex();

    CWaitCursor wait;
    m_bStopping = 0;
    StartMeasurement();
    if (m_bRunning) {
        m_pAcquisitionThread->ResumeThread();
        SendToMainWindow(ID_MAIN_ACQUISITION_STARTED);
        return;
    }
    EndMeasurement();
    SendToMainWindow(ID_MAIN_ACQUISITION_STOPPED);
    AbortMeasurement();
    // The worker finds the running flag clear and ends at once.
    m_pAcquisitionThread->ResumeThread();
    WaitForSingleObject(m_hAcquisitionThread, INFINITE);
    m_pAcquisitionThread.reset();
    m_hAcquisitionThread = nullptr;
    m_pErgospirometer->Close();
}

UINT CVamberDoc::AcquisitionThreadProc(LPVOID pDoc)
{
    auto* doc = static_cast<CVamberDoc*>(pDoc);
    if (doc->m_bRunning)
        while (doc->AcquisitionStep()) {
        }
    // Ended, the worker is off the unit's line as a parked one is.
    doc->SetOffTheLine();
    return 0;
}

BOOL CVamberDoc::AcquisitionStep()
{
    if (ParkIfPaused()) {
        // Parked: the interface thread may use the unit's port until the pause ends.
        Sleep(PausedSleepMs);
        return m_bRunning;
    }
    CVamberApp& app = theApp();
    {
        CSingleLock lock(&app.m_csShared, TRUE);
        const double now = double(GetTickCount());
        if (now - app.m_dHRTick > app.m_dIdleTimeHr && app.m_nSourceHr != 6)
            app.m_dHR = 0.0;
        if (now - app.m_dSpO2Tick > app.m_dIdleTimeSpO2)
            app.m_dSpO2 = 0.0;
    }
    // A test finished while the worker was parked (a field test's disconnect, which saves the file
    // first) ends here: a frame read now would add a row the saved file does not have.
    if (!m_bRunning)
        return FALSE;
    ReadDevicePacket();
    return m_bRunning;
}

BOOL CVamberDoc::ReadDevicePacket()
{
    CSample packet;
    if (!m_pErgospirometer->ReadFrame(&packet, FrameTimeoutMs, TRUE, FALSE))
        return FALSE;
    CSingleLock lock(&theApp().m_csShared, TRUE);
    m_sample = packet;
    ReadDeviceStatus();
    RebuildSampleArrays();
    BreathStep();
    OnPacket();
    return TRUE;
}

void CVamberDoc::BreathStep()
{
    m_bNewBreath = 0;
    if (!m_bBreathDetection || !m_pBreathMap->AcceptSample(m_sample))
        return;
    m_bNewBreath = 1;
    m_pBreathMap->AddCopy(m_sample);
    m_dMeanExpVolume = m_pBreathMap->GetMeanVolume(m_nMeanVolumeBreaths);
    OnNewBreath();
}

// The pause is a handshake under the park lock: the worker either sees the pause and parks, or
// sees none and is on the line until its next step. A pause asked meanwhile therefore waits for
// the worker's next step, and one asked while the worker is parked holds it there at once.
bool CVamberDoc::ParkIfPaused()
{
    std::lock_guard guard(m_parkLock);
    const bool paused = m_bPaused != 0;
    if (paused)
        SetEvent(m_hOffTheLine);
    else
        ResetEvent(m_hOffTheLine);
    return paused;
}

void CVamberDoc::SetOffTheLine()
{
    std::lock_guard guard(m_parkLock);
    SetEvent(m_hOffTheLine);
}

BOOL CVamberDoc::PausePacketReading()
{
    ASSERT_INTERFACE_THREAD();
    {
        std::lock_guard guard(m_parkLock);
        m_bPaused = 1;
    }
    // The worker parks within one frame time-out and never waits for this thread; the bound only
    // keeps a broken port from holding the interface.
    if (!m_pAcquisitionThread || WaitForSingleObject(m_hOffTheLine, PauseWaitMs) == WAIT_OBJECT_0)
        return TRUE;
    // The worker is still on the line: the caller must not use it. The worker reads on once it can.
    ResumePacketReading();
    MsgBox(IDS_UNIT_LINE_BUSY, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CVamberDoc::ResumePacketReading()
{
    ASSERT_INTERFACE_THREAD();
    std::lock_guard guard(m_parkLock);
    m_bPaused = 0;
}

void CVamberDoc::PrepareAcquisition()
{
    m_bRunning = 1;
    m_bStopping = 0;
    theApp().m_nState |= VS_ACQUISITION;
    m_pBreathMap->DeleteAll();
    m_dMeanExpVolume = 0.0;
    m_dMeanExpVolume2 = 0.0;
}

BOOL CVamberDoc::FinishTest()
{
    m_bRunning = 0;
    CVamberApp& app = theApp();
    app.m_nState &= ~(VS_ACQUISITION | VS_CONTROL_PHASE);
    app.m_nState |= VS_RESULTS;
    return PostToDocument(ID_DOC_FINISH_TEST);
}

void CVamberDoc::OnFinishTest()
{
    Sleep(FinishDelayMs);
    if (StopAcquisition())
        SaveTestResult();
}

void CVamberDoc::OnAcquisitionAborted()
{
    if (StopAcquisition())
        OnMeasurementAborted(nullptr);
}

BOOL CVamberDoc::StopAcquisition()
{
    ASSERT_INTERFACE_THREAD();
    if (m_bStopping && !m_pAcquisitionThread)
        return FALSE;
    CVamberApp& app = theApp();
    if (!(app.m_nState & VS_FIELD_TEST) && m_pErgospirometer)
        m_pErgospirometer->StopMeasurement();
    m_bRunning = 0;
    m_bStopping = 1;
    app.m_nState &= ~(VS_ACQUISITION | VS_CONTROL_PHASE);

    CWaitCursor wait;
    if (m_pAcquisitionThread) {
        bool ended = false;
        for (int i = 0; i < StopWaits && !ended; ++i) {
            ended = WaitForSingleObject(m_hAcquisitionThread, StopWaitMs) == WAIT_OBJECT_0;
            if (!ended)
                wait.Restore();
        }
        // The worker waits only on bounded frame reads: it ends. Nothing it uses goes before.
        if (!ended)
            WaitForSingleObject(m_hAcquisitionThread, INFINITE);
        m_pAcquisitionThread.reset();
        m_hAcquisitionThread = nullptr;
    }
    if (m_pErgospirometer)
        m_pErgospirometer->Close();
    EndMeasurement();
    SendToMainWindow(ID_MAIN_ACQUISITION_STOPPED);
    return TRUE;
}

void CVamberDoc::SaveTestResult()
{
    MessageBeep(MB_OK);
    SetModifiedFlag(TRUE);
    CVamberApp& app = theApp();
    const CString folder = app.GetTestFolder(m_pPatient);
    // Without a patient's folder the save asks where the test goes.
    if (!folder.IsEmpty()) {
        CreateDir(folder);
        COleDateTime start;
        if (!m_pTestData->GetTestDate(start))
            start = COleDateTime::GetCurrentTime();
        SetPathName(folder + GetTestFileName(start), FALSE);
    }
    CString title;
    title.LoadString(IDS_TEST_TITLE);
    SetTitle(title);
    if (!(app.m_nState & VS_FIELD_TEST) && m_pErgospirometer) {
        m_pErgospirometer->Close();
        delete m_pErgospirometer;
        m_pErgospirometer = nullptr;
    }
    // The online charts (those that draw channels) repaint.
    for (CView* view : GetViews())
        if (dynamic_cast<CChannelPane*>(view))
            view->Invalidate();
}
