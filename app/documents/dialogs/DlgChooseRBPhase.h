// CDlgChooseRBPhase: dialog "Choose RB phase", the rebreathing trials of a cardiac-output test with
// the CO2 each ended at; the user clicks the trial to evaluate. OK without a trial chosen shows a
// hint and keeps the dialog open; there is no Cancel button (Escape cancels).
#pragma once

#include "ui/Dialog.h"
#include "ui/MSFlexGrid.h"

#include <vector>

class CDlgChooseRBPhase : public CDialog {
public:
    explicit CDlgChooseRBPhase(CWnd* parent = nullptr);

    // The FCO2 (%) at the end of each trial, in order.
    void AddTrial(double fco2) { m_trials.push_back(fco2); }
    // 0-based, -1 for none.
    int GetChosen() const { return m_nChosen; }
    CMSFlexGrid& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    void OnClickGrid();

private:
    std::vector<double> m_trials;
    int m_nChosen = -1;
    CMSFlexGrid m_grid;
};
