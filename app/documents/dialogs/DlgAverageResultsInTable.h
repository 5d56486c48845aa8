// CDlgAverageResultsInTable: dialog "Average results in table", how the results table averages
// the breaths into rows (every breath, every 15 s ... 3 min, or one row per phase) and whether
// the phases are the projected or the real ones, and whether rows end where phases end.
#pragma once

#include "ui/Dialog.h"

class CDlgAverageResultsInTable : public CDialog {
public:
    // The averaging interval of "every phase".
    static constexpr int kPerPhase = 99999;

    explicit CDlgAverageResultsInTable(CWnd* parent = nullptr);

    // Seconds; an interval without a choice of its own shows "every breath".
    void SetInterval(int seconds) { m_nChoice = ChoiceOf(seconds); }
    // Seconds of the choice; -1 when none is made.
    int GetInterval() const { return IntervalOf(m_nChoice); }
    // 0 projected phases, 1 real phases.
    void SetPhaseKind(int kind) { m_nPhaseKind = kind; }
    int GetPhaseKind() const { return m_nPhaseKind; }
    // "Consider phases": an averaged row never spans the end of a phase.
    void SetConsiderPhases(bool consider) { m_bConsiderPhases = consider ? TRUE : FALSE; }
    bool GetConsiderPhases() const { return m_bConsiderPhases != FALSE; }

    static int ChoiceOf(int seconds);
    static int IntervalOf(int choice);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nChoice = 0;
    int m_nPhaseKind = 0;
    int m_bConsiderPhases = FALSE;
};
