/*
 * Keeps one running stage with its start time and settings, and records it in the document as a
 * phase when the next stage begins or the test stops. Each Next call closes the running stage with
 * its old settings before storing the new ones and restarting the clock. With no stage running
 * there is nothing to record, and the call only opens one.
 */
#include "shell/BridgeStage.h"

#include "core/Clock.h"
#include "documents/DocTorviTest.h"
#include "measure/rows/FullBreathMap.h"

#include "../../resources/Vamber/resource.h"

#include <algorithm>

namespace {

constexpr int kMaxLoad = 2000; // W

} // namespace

// Clamped before the narrowing to WORD, which would wrap a negative load to a large one: -5 gives
// 0, 2500 gives 2000.
WORD ErgometerLoad(int load) { return WORD(std::clamp(load, 0, kMaxLoad)); }

void CBridgeStage::Open()
{
    m_bOpen = TRUE;
    m_dwStart = GetTickCount();
}

void CBridgeStage::Close(CDocTorviTest& doc, double value1, double value2, BOOL named)
{
    CString name;
    if (named) {
        ++m_nCounter;
        CString format;
        format.LoadString(IDS_PHASE_NAME_FORMAT);
        name.Format(format, m_nCounter);
    }
    // Unsigned difference: right across the tick count's wrap as well.
    const DWORD elapsed = GetTickCount() - m_dwStart;
    doc.AddRealPhase(name, value1, value2, int(elapsed / 1000));
}

void CBridgeStage::StartRecording()
{
    m_nCounter = 0;
    m_strText.Empty();
    // A stage already running keeps its settings, but its time counts from here.
    if (!m_bOpen)
        m_dLoad = m_dSpeed = m_dGrade = 0.0;
    Open();
}

void CBridgeStage::Reset()
{
    m_strText.Empty();
    m_dPendingSpeed = m_dLoad = m_dSpeed = m_dGrade = 0.0;
    m_nCounter = 0;
}

void CBridgeStage::NextLoad(CDocTorviTest& doc, double load)
{
    if (m_bOpen) {
        Close(doc, m_dLoad, -1.0, TRUE);
        if (doc.m_pFullBreathMap)
            doc.m_pFullBreathMap->SetErgometerState(ErgometerLoad(int(load)), 0.0, 0.0);
    }
    m_dLoad = load;
    Open();
}

void CBridgeStage::NextTreadmill(CDocTorviTest& doc, double speed, double grade, int load)
{
    if (m_bOpen) {
        Close(doc, SpeedKmh(m_dSpeed), GradePercent(m_dGrade), TRUE);
        if (doc.m_pFullBreathMap)
            doc.m_pFullBreathMap->SetErgometerState(ErgometerLoad(load), SpeedKmh(speed), GradePercent(grade));
    }
    m_dSpeed = speed;
    m_dGrade = grade;
    Open();
}

void CBridgeStage::Stop(CDocTorviTest& doc, BOOL treadmill)
{
    // Only a running stage is recorded: a second stop (the document's own after the bridge's)
    // adds nothing.
    if (!m_bOpen)
        return;
    m_bOpen = FALSE;
    if (treadmill)
        Close(doc, SpeedKmh(m_dSpeed), GradePercent(m_dGrade), FALSE);
    else
        Close(doc, m_dLoad, -1.0, FALSE);
}
