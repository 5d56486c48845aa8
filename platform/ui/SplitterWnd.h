// CSplitterWnd: a static splitter window, a grid of rows x columns of pane windows with bars
// between them. Each row has an ideal and a minimum height, each column an ideal and a minimum
// width; all panes of a column share the column's width, all panes of a row the row's height.
// Laying out gives every row but the last its ideal height (none at all when the ideal is below
// the minimum: such a row is hidden, which is how a height of 0 collapses a row), the last row the
// rest; a bar of m_cxSplitterGap pixels separates two shown rows. Columns go the same way.
// Panes are child windows with the ids AFX_IDW_PANE_FIRST + row * 16 + column; a pane may be
// another splitter created with the id of the pane it fills.
#pragma once

#include "ui/Wnd.h"

#include <vector>

struct CCreateContext;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
    DECLARE_MESSAGE_MAP()
public:
    CSplitterWnd() = default;

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = 0xE900 /* AFX_IDW_PANE_FIRST */);
    // Makes a view of the class in the pane; 'sizeInit' gives the pane's row its ideal height and
    // its column its ideal width. The view joins the context's document.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return int(m_rows.size()); }
    int GetColumnCount() const { return int(m_cols.size()); }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const;
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
    // The pane's current (laid-out) and ideal sizes and the minimum.
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    // Places the panes in the client area from the ideal sizes.
    virtual void RecalcLayout();
    // The pane that has the focus, or the frame's active view when it is one of the panes.
    CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);

    int m_cxSplitterGap = 6; // the bar between two shown panes

    struct RowColInfo {
        int nMinSize = 0;
        int nIdealSize = 0;
        int nCurSize = 0;
    };
    // The layout of one direction over 'total' pixels; sets nCurSize of every entry.
    static void LayoutRowCol(std::vector<RowColInfo>& info, int total, int gap);

protected:
    void OnSize(UINT type, int cx, int cy);

private:
    std::vector<RowColInfo> m_rows, m_cols;
};
