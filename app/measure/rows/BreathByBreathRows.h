// CBreathByBreathRows: the result rows of a full breath map rebuilt one per breath for as long as
// an evaluation needs them. The map's averaging interval is set to 0 and the rows recalculated
// with the main window's drawing locked; Restore puts the interval back and recalculates again,
// and the lock ends with the object. The cumulative expired volume starts from 0 in both passes.
// OnlyWhenAveraged leaves rows that are per-breath already as they are, unlocked.
//
// With a window length the breaths' moving window takes that length for the per-breath rows and
// the setting "MASampleSize" for the rows restored (the threshold searches).
#pragma once

#include "measure/rows/MainWindowDrawingLock.h"

#include <optional>

class CFullBreathMap;

class CBreathByBreathRows {
public:
    enum When { Always, OnlyWhenAveraged };

    explicit CBreathByBreathRows(CFullBreathMap& map, When when = Always, int windowLength = 0);
    ~CBreathByBreathRows();
    CBreathByBreathRows(const CBreathByBreathRows&) = delete;
    CBreathByBreathRows& operator=(const CBreathByBreathRows&) = delete;

    // The map's own rows back (once); the drawing stays locked until Unlock or the end.
    void Restore();
    void Unlock()
    {
        if (m_lock)
            m_lock->Unlock();
    }

private:
    CFullBreathMap& m_map;
    std::optional<CMainWindowDrawingLock> m_lock; // taken only when the rows are recalculated
    int m_nInterval;
    int m_nWindowLength;
    bool m_bActive;
};
