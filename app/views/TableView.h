// CTableView: the results table of a test window, one grid row per result row under two header
// rows (short name, unit), one column per catalogue parameter in the configured order. It grows row
// by row while a test runs and is refilled when the rows change; it colours the threshold rows, the
// event rows, the rows the user removed and the row the charts point at; it lets the user remove
// and restore breaths and edit a breath's heart rate (each such edit is kept as an event of the
// test); it feeds the large-text window with one chosen parameter; the report prints its grid.
#pragma once

#include "documents/ResultsTable.h"
#include "views/dialogs/DlgLargeText.h"

#include "core/Array.h"
#include "ui/MSFlexGrid.h"
#include "ui/View.h"

#include <memory>

class CCmdUI;
class COnLineParamSet;
class CVamberDoc;

class CTableView : public CView, public CResultsTable {
    DECLARE_DYNCREATE(CTableView)
    DECLARE_MESSAGE_MAP()
public:
    // The grid's control id.
    static constexpr UINT GridId = 2000;
    // HeaderRows, the header rows above the first result row, come with CResultsTable.
    // Grid twips per unit of a catalogue column width.
    static constexpr double TwipsPerWidthUnit = 15.625;

    // Colour table indexes.
    enum Colour { Normal, Event, Removed, AtRow, Predicted, Highlighted, RcpRow, AetRow, ColourCount };

    CTableView();
    ~CTableView() override;

    // ---- Framework view -------------------------------------------------------------------------
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* /*pDC*/) override {} // the grid draws itself
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // ---- Operations of the document and the large-text window -----------------------------------
    // The header, every row and the column widths anew.
    void RebuildTable();
    void ReloadSettings() override;
    // The parameters of the table (dialog 140) and their order.
    void OnParameters() override;
    // Prints the table alone.
    void OnPrintTable() override;
    // The parameter of the large-text window (dialog 140, one choice); the window shows it at once.
    void ChooseTitleParameter();
    void ShowLargeValue(bool show) override;
    bool IsLargeValueShown() const override;
    // Scrolls so that data row n is the top row.
    void ScrollToRow(int n) override;
    // Paints grid row 'row' in the highlight colour, the row highlighted before back in its own.
    void HighlightRow(int row);
    // Threshold mode: both header rows orange, no highlighted row.
    void MarkHeaderRows();
    // The header rows in their own colour again and the highlighted row in the colour it had.
    void RestoreRowColours();
    // Position of grid row 'row' in the breath map's removed-rows list, -1 when it is not there.
    int FindRemovedRow(int row) const;
    CMSFlexGrid* GetGrid() override { return &m_grid; }
    void GetThresholdRows(int& atRow, int& rcpRow, int& aetRow) const override
    {
        atRow = m_nAtRow;
        rcpRow = m_nRcpRow;
        aetRow = m_nAetRow;
    }

    // ---- Members, in the order the report and the document know them ------------------------------
    int m_nAtRow = -1, m_nRcpRow = -1, m_nAetRow = -1; // result row of each threshold mark, -1 none
    CDlgLargeText m_dlgLargeText;
    int m_nTitleParam = -1;         // parameter of the large-text window, -1 none
    int m_nCurrentRow = -1;         // grid row highlighted by HighlightRow
    COLORREF m_crCurrentSaved = 0;  // its back colour before
    CMSFlexGrid m_grid;
    std::unique_ptr<COnLineParamSet> m_pParams;      // the columns: "ViewableParamsStr", "ParamsConfigStr"
    std::unique_ptr<COnLineParamSet> m_pTitleParams; // the large-text parameter: "PopupParamStr"
    COLORREF m_crColours[ColourCount];
    CVamberDoc* m_pDoc = nullptr;
    BOOL m_bPrintTable = FALSE;     // the print job prints the table alone
    int m_nPrevAtRow = -1, m_nPrevRcpRow = -1, m_nPrevAetRow = -1; // grid row last painted per mark
    CByteArray m_colParams;         // catalogue parameter of each grid column

    // ---- Rows -----------------------------------------------------------------------------------
    // Writes result row 'result' into grid row 'row' (every column, shown or not) and the large-text
    // window's text when the row holds its parameter.
    void FillRow(int row, int result);
    // A value with 'decimals' decimals into a cell; values of 0 or less are written as 0.
    void SetCellValue(int row, int col, double value, int decimals);
    // Back colour of every cell of a grid row; rows outside the grid are ignored.
    void PaintRow(int row, COLORREF colour);
    void PaintNormalRow(int row) { PaintRow(row, m_crColours[Normal]); }
    void PaintEventRow(int row) { PaintRow(row, m_crColours[Event]); }
    void PaintRemovedRow(int row) { PaintRow(row, m_crColours[Removed]); }
    void PaintAtRow(int row) { PaintRow(row, m_crColours[AtRow]); }
    void PaintRcpRow(int row) { PaintRow(row, m_crColours[RcpRow]); }
    void PaintAetRow(int row) { PaintRow(row, m_crColours[AetRow]); }
    // A test event lies at exactly this many seconds from the start.
    BOOL IsEventTime(int seconds) const;

    // ---- Commands (also for the tests, which drive them as the menu does) --------------------------
    void OnRemoveRestore();
    void OnUpdateRemoveRestore(CCmdUI* pCmdUI);
    void OnHREdit();
    void OnContextParameters() { OnParameters(); }
    void OnContextInsertEvent();
    // The grid's MouseDown.
    void OnMouseDownGrid(short button, short shift, long x, long y);
    void OnRowClick();
    void OnContextMenu(CWnd* pWnd, CPoint point);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnMButtonDown(UINT nFlags, CPoint point);

private:
    // The large-text window's caption from its parameter.
    void UpdateTitle();
    // The large-text window's parameter in the newest row; empty before the first row.
    void FillLargeValue();
    // The columns chosen in the settings ("ViewableParamsStr", "ParamsConfigStr").
    void TakeColumnSettings();
    // The columns' parameters, short names and units from the configuration string.
    void BuildHeader();
    // Column widths: the catalogue width of each selected parameter, 0 for the others.
    void SetColumnWidths();
    // Finds the result rows of the set threshold marks. Rows are in time order, so a mark whose row
    // was not among the rows searched so far can only lie among the new ones: the search covers the
    // new rows unless the marks changed or every row is refilled.
    void FindThresholdRows(int rowCount, bool refill);
    // A row's colour without thresholds: normal, event, or removed at every-breath averaging.
    void PaintPlainRow(int row, int result);
    // The document's selected row (the threshold cursor, a chart's point) scrolled to and
    // highlighted; with none, the row colours back.
    void FollowSelectedRow();
    // Appends an event to the test data that records a clinical edit of the rows.
    void RecordEdit(UINT nameId, int firstResultRow, const CString& comment);
    // Text of a parameter of a result row as the large-text window shows it.
    CString TitleText(int param, int result) const;
    // Whether the breath map is averaged breath by breath.
    bool EveryBreath() const;
    // The rows recomputed after an edit, the charts refilled, the views told.
    void RowsEdited();

    struct MarkKey {
        DWORD set = 0;
        double time = 0.0;
        bool found = false;
        bool operator==(const MarkKey& o) const { return set == o.set && time == o.time; }
    };
    MarkKey m_marks[3];
    int m_nMarkRowsSearched = 0;
    bool m_bHeaderMarked = false; // the header rows show the threshold mode
};
