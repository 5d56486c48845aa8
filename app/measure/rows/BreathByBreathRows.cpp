/*
 * Switches a map to one row per breath and back, calling SetInterval last each time so that the
 * recalculated rows see the window length and cumulative volume set before it.
 */
#include "measure/rows/BreathByBreathRows.h"

#include "measure/rows/FullBreathMap.h"
#include "application/VamberApp.h"

CBreathByBreathRows::CBreathByBreathRows(CFullBreathMap& map, When when, int windowLength)
    : m_map(map), m_nInterval(map.GetInterval()), m_nWindowLength(windowLength),
      m_bActive(when == Always || m_nInterval != 0)
{
    if (!m_bActive)
        return;
    m_lock.emplace();
    if (m_nWindowLength > 0)
        m_map.GetWindow().SetLength(m_nWindowLength);
    m_map.SetCumulativeVolume(0);
    m_map.SetInterval(0);
}

CBreathByBreathRows::~CBreathByBreathRows() { Restore(); }

void CBreathByBreathRows::Restore()
{
    if (!m_bActive)
        return;
    // Cleared first, so the destructor's call after an explicit Restore does nothing.
    m_bActive = false;
    if (m_nWindowLength > 0)
        m_map.GetWindow().SetLength(theApp().m_nMASampleSize);
    m_map.SetCumulativeVolume(0);
    m_map.SetInterval(m_nInterval);
}
