// CChildFrame: the window of one test. It builds a fixed arrangement of static splitters and fills
// it with the test's views: the three threshold charts (collapsed until thresholds are found), two
// to four chart panes whose kind each pane's setting chooses, and the results table. Every
// splitter is registered with the document, which sizes them.
#pragma once

#include "ui/MDIChildWnd.h"
#include "ui/SplitterWnd.h"

class CVamberDoc;

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
    DECLARE_MESSAGE_MAP()
public:
    CChildFrame() = default;

    // Between the parts of a window title, as the main window writes its own.
    static constexpr const char* TitleSeparator = ",   ";
    // The window's title: who the test is of (the patient, else the document's title, the file's
    // name) and the kind of test; never empty.
    static CString TitleOf(CVamberDoc& doc);
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // The pane classes: pane 1..4 of kind 0 (test chart), 1 (online signals) or 2 (flow-volume);
    // null for any other kind.
    static CRuntimeClass* PaneClass(int pane, int kind);
    struct PanePos {
        int row;
        int col;
    };
    // The grid position of the running pane position 0..3 with 'shown' charts (with three, the
    // first two lie in the top splitter).
    static PanePos PanePosition(int position, int shown);

    CSplitterWnd m_wndMainSplitter;
    CSplitterWnd m_wndChartSplitter;
    CSplitterWnd m_wndChartTopSplitter;
    CSplitterWnd m_wndThresholdSplitter;
    CSplitterWnd m_wndThresholdBottomSplitter;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    BOOL FillChartPanes(CCreateContext* pContext);
    // Dropped while an acquisition runs; otherwise the document's hook, then the usual close.
    void OnClose();

private:
    // A splitter inside pane (row, col) of 'parent', registered with the document.
    BOOL CreateNested(CSplitterWnd& splitter, CSplitterWnd& parent, int row, int col, int rows, int cols);
    CVamberDoc* m_pDoc = nullptr;
};
