#include "shell/BridgeStage.h"

#include "core/Clock.h"
#include "documents/DocTorviTest.h"

#include "../../resources/Vamber/resource.h"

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
