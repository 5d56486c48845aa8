// CDocTorviTest and the automatic blood-pressure readings of a test: the monitor opened with the
// acquisition, a thread that starts a measurement every phase or every few minutes and takes the
// results into the test, and the stop that waits for that thread before the monitor goes.
//
// The thread shares the full breath map's manual values and the application's heart rate under
// m_csShared, held just for the write. Its intervals count on the monotonic clock (core/Clock.h),
// so nothing changes at midnight and a test runs it in virtual time.
#include "documents/DocTorviTest.h"

#include "measure/unit/AuxiliaryThreadJoin.h"
#include "measure/unit/BloodManometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/unit/ProgressTurn.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "core/Handle.h"
#include "core/Thread.h"

#include <algorithm>

namespace {

constexpr DWORD kPassMs = 3000;
// With a reading every phase, a phase is measured in its last minute.
constexpr int kPhaseEndSeconds = 60;
// The heart-rate source "SourceHr" that is the blood-pressure monitor's pulse.
constexpr int kHeartRateFromMonitor = 6;

// One run of the blood-pressure thread: its state between passes.
class CBloodPressureRun {
public:
    explicit CBloodPressureRun(CDocTorviTest& doc)
        : m_doc(doc), m_lastStart(GetTickCount64()),
          m_nPlannedPhases(doc.m_pPhaseData ? doc.m_pPhaseData->GetProjectedCount() : 0)
    {
    }

    void Pass()
    {
        switch (m_nState) {
        case IDLE_FIRST:
        case IDLE:
            if (MeasurementDue())
                StartMeasurement();
            if (Poll() && m_nState == MEASURING)
                m_nState = READ;
            break;
        case MEASURING:
            if (Poll())
                m_nState = READ;
            break;
        default:
            m_nState = IDLE;
            break;
        }
    }

private:
    enum State { IDLE_FIRST = 0, IDLE = 1, MEASURING = 2, READ = 3 };

    bool MeasurementDue()
    {
        const CVamberApp& app = theApp();
        // No value read yet. A poll that finds no report gives zeros; only a report changes the
        // value kept, so the first measurement of a phase is not held back by an empty poll.
        const bool noneYet = m_nSystolic < 0;
        if (app.m_nReadBPEveryPhase) {
            if (m_nPlannedPhases <= 0)
                return false;
            // Phase 0 (the rest before the load) is never measured: the index must pass the last.
            m_nPhase = m_doc.m_pPhaseData->GetCurrentPhaseIndex();
            return m_nPhase > m_nLastPhase && (m_doc.m_pPhaseData->GetPhaseTimeLeft() <= kPhaseEndSeconds || noneYet);
        }
        const ULONGLONG interval = ULONGLONG(std::max(app.m_nBPMeasureFreq.load(), 0)) * 60 * 1000;
        m_nPhase = m_nLastPhase;
        return GetTickCount64() - m_lastStart > interval || noneYet;
    }

    void StartMeasurement()
    {
        if (!m_doc.m_pBloodManometer->StartMeasurement())
            return;
        m_nLastPhase = m_nPhase;
        m_nState = MEASURING;
        m_lastStart = GetTickCount64();
    }

    // A result report into the test; true when one was read.
    bool Poll()
    {
        int systolic = 0, diastolic = 0, pulse = 0;
        if (!m_doc.m_pBloodManometer->GetResult(systolic, diastolic, pulse))
            return false;
        m_nSystolic = systolic;
        CVamberApp& app = theApp();
        {
            CSingleLock lock(&app.m_csShared, TRUE);
            // Values of 0 or less keep the ones the test has.
            m_doc.m_pFullBreathMap->SetManualValues(systolic, diastolic, 0, 0, 0);
        }
        if (pulse > 0 && app.m_nSourceHr == kHeartRateFromMonitor && !app.m_nReadVentraInternal)
            app.SetHeartRate(pulse);
        return true;
    }

    CDocTorviTest& m_doc;
    ULONGLONG m_lastStart; // monotonic ms of the last measurement's start (the thread's start first)
    int m_nPlannedPhases;
    int m_nState = IDLE;
    int m_nSystolic = -1;  // the last systolic value read; -1 before the first report
    int m_nLastPhase = 0;  // the phase measured last
    int m_nPhase = 0;      // the phase a measurement starting now belongs to
};

} // namespace

BOOL CDocTorviTest::StartBloodPressure()
{
    if (m_pBloodManometer || m_pBloodPressureThread)
        StopBloodPressure();
    m_bStopBloodPressure = false;
    m_pBloodManometer = new CBloodManometer;
    if (theApp().m_nBPDevicePort > 0 && !m_pBloodManometer->Open())
        return FALSE;
    // Made suspended so that the thread object stays until the stop has joined it.
    std::unique_ptr<CWinThread> thread(
        AfxBeginThread(BloodPressureThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread)
        return FALSE;
    thread->m_bAutoDelete = FALSE;
    m_hBloodPressureThread = thread->m_hThread;
    m_pBloodPressureThread = std::move(thread);
    m_pBloodPressureThread->ResumeThread();
    return TRUE;
}

UINT CDocTorviTest::BloodPressureThreadProc(LPVOID pDoc)
{
    auto* doc = static_cast<CDocTorviTest*>(pDoc);
    CBloodPressureRun run(*doc);
    while (doc->m_bRunning && !doc->m_bStopBloodPressure) {
        {
            CProgressTurn turn; // one pass at a time among the test's device threads
            run.Pass();
        }
        Sleep(kPassMs);
    }
    return 0;
}

BOOL CDocTorviTest::StopBloodPressure()
{
    m_bStopBloodPressure = true;
    // The thread uses the monitor until it has ended: it is joined before the monitor closes.
    if (m_pBloodPressureThread) {
        JoinAuxiliaryThread(m_hBloodPressureThread);
        m_pBloodPressureThread.reset();
        m_hBloodPressureThread = nullptr;
    }
    if (m_pBloodManometer) {
        m_pBloodManometer->Close();
        delete m_pBloodManometer;
        m_pBloodManometer = nullptr;
    }
    return TRUE;
}
