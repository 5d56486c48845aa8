// CViewChartCO: the view of the cardiac-output test's chart window, which shows the CO2 of the
// rebreathing breaths. For now a plain view: it keeps the restart flag that the test sets when a
// rebreathing phase begins or ends (the chart starts afresh on its next drawing) and draws nothing.
#pragma once

#include "ui/View.h"

#include <atomic>

class CViewChartCO : public CView {
    DECLARE_DYNCREATE(CViewChartCO)
public:
    CViewChartCO() = default;

    void OnDraw(CDC* /*pDC*/) override {}
    void SetRestart() { m_bRestart = true; }
    bool IsRestartSet() const { return m_bRestart; }

private:
    std::atomic<bool> m_bRestart{false};
};
