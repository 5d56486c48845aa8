// CDlgTresholdsPresentationConfiguration: dialog "Tresholds presentation configuration", which of
// the 19 threshold plots a report or the third threshold chart shows. The selection is a '0'/'1'
// character per plot in list order; the caller's string changes only on OK.
#pragma once

#include "controls/CheckDragListBox.h"
#include "ui/Dialog.h"

class CDlgTresholdsPresentationConfiguration : public CDialog {
public:
    static constexpr int kPlotCount = 19;

    // 'config' stays the caller's; it is replaced on OK.
    explicit CDlgTresholdsPresentationConfiguration(CString* config, CWnd* parent = nullptr);

    // The number of marked plots OK accepts; 0 and 0 accept any.
    void SetLimits(int min, int max)
    {
        m_nMin = min;
        m_nMax = max;
    }
    // A title with "%d" shows the number of marked plots.
    void SetTitle(const CString& title) { m_strTitle = title; }

    // "y1, y2 - (x)" of plot 'index' from the catalogue's short names.
    static CString PlotText(int index);

    BOOL m_bAllowFewer = FALSE;  // fewer marks than the minimum allowed while clicking
    BOOL m_bSingleChoice = FALSE; // exactly one plot

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    void OnCheckChange();

    DECLARE_MESSAGE_MAP()

private:
    int MarkedCount() const;
    bool IsMarked(int plot) const { return m_list.GetItemData(plot) != 0; }
    void Mark(int plot, bool marked) { m_list.SetItemData(plot, marked ? 1 : 0); }
    void ShowTitle();

    CString* m_pConfig;
    CString m_strTitle;
    int m_nMin = 0, m_nMax = 0;
    CCheckDragListBox m_list;
};
