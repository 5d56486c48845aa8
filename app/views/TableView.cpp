/*
 * Shows a test's results in a grid, one row per result of the document's breath map below the
 * header rows, and the newest value of one parameter in a separate window. OnUpdate is the central
 * path: it rebuilds the header if asked, then fills the rows from the document's m_nTableRowsShown
 * on, so setting that counter to 0 forces a full refill. m_colParams links a column to its
 * parameter and must be built before FillRow can write cells. Edits change the map under
 * m_csShared, leave a marker in the test data and come back through RowsEdited as an update of all
 * views.
 */
#include "views/TableView.h"

#include "documents/DocTorviTest.h"
#include "documents/VamberDoc.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/TestData.h"
#include "views/dialogs/DlgHREdition.h"
#include "application/VamberApp.h"
#include "views/dialogs/ShowParamsDlg.h"

#include "../../resources/Vamber/resource.h"

#include "core/WinStyles.h"
#include "ui/DC.h"
#include "ui/MessageLoop.h"
#include "ui/Menu.h"
#include "ui/PrintInfo.h"
#include "ui/WaitCursor.h"
#include "ui/WinMessages.h"
#include "ui/WmMacros.h"
#include "utilities/StringList.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CTableView, CView)

BEGIN_MESSAGE_MAP(CTableView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_MBUTTONDOWN()
    ON_COMMAND(ID_TABLE_PARAMETERS, OnParameters)
    ON_COMMAND(ID_TABLE_PRINT, OnPrintTable)
    ON_COMMAND(ID_TABLE_CONTEXT_PARAMETERS, OnContextParameters)
    ON_COMMAND(ID_TABLE_REMOVE_RESTORE, OnRemoveRestore)
    ON_UPDATE_COMMAND_UI(ID_TABLE_REMOVE_RESTORE, OnUpdateRemoveRestore)
    ON_COMMAND(ID_TABLE_INSERT_EVENT, OnContextInsertEvent)
    ON_COMMAND(ID_TABLE_HR_EDIT, OnHREdit)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// Parameters the table shows in a form of its own.
constexpr int ParamSerial = 0, ParamTime = 1, ParamClock = 2, ParamHR = 4, ParamFeO2 = 20, ParamFeCO2 = 21,
              ParamBorg = 45;
constexpr int SecondsPerDay = 86400;

const char* const DecimalFormats[] = {"%0.0f", "%0.1f", "%0.2f", "%0.3f", "%0.4f", "%0.5f", "%0.6f"};

CString FormatDecimals(double value, int decimals)
{
    // The clamp keeps the index inside the table of formats: 9 decimals are shown as 6, a negative
    // number as 0.
    CString text;
    text.Format(DecimalFormats[std::clamp(decimals, 0, 6)], value);
    return text;
}

CString FormatHms(long seconds)
{
    CString text;
    // 3725 seconds give "01:02:05". Hours do not wrap at 24; the clock column takes the remainder
    // of a day before it calls this.
    text.Format("%02ld:%02ld:%02ld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

// Whole seconds of a row's time since the start.
long RowSeconds(const CRecord& row)
{
    return long(row.m_time.GetHour()) * 3600 + row.m_time.GetMinute() * 60 + row.m_time.GetSecond();
}

long ColumnWidth(const COnLineParam& param)
{
    // A parameter that is switched off keeps its column at width 0, so column numbers go on
    // matching m_colParams.
    return param.IsSelected() ? long(param.GetWidth() * CTableView::TwipsPerWidthUnit) : 0;
}

} // namespace

// Two separate parameter sets: m_pParams holds the table's columns, m_pTitleParams the parameter
// shown in the large-value window.
CTableView::CTableView()
    : m_pParams(std::make_unique<COnLineParamSet>(theApp().m_nAplicationType & APPLICATION_TYPE_NO_GAS)),
      m_pTitleParams(std::make_unique<COnLineParamSet>(theApp().m_nAplicationType & APPLICATION_TYPE_NO_GAS))
{
    CVamberApp& app = theApp();
    TakeColumnSettings();
    m_crColours[Normal] = RGB(0, 0, 0);
    m_crColours[Event] = RGB(0, 0, 255);
    m_crColours[Removed] = RGB(192, 192, 192);
    m_crColours[AtRow] = RGB(255, 134, 13);
    m_crColours[Predicted] = RGB(186, 254, 220);
    m_crColours[Highlighted] = RGB(255, 188, 121);
    m_crColours[RcpRow] = RGB(0, 255, 0);
    m_crColours[AetRow] = RGB(255, 255, 0);
    // Created before UpdateTitle, which writes the caption only to a window that exists.
    m_dlgLargeText.Create(nullptr);
    m_pTitleParams->SetSelectionString(app.m_strPopupParams);
    UpdateTitle();
    if (m_dlgLargeText.GetSafeHwnd()) {
        m_dlgLargeText.ShowWindow(SW_HIDE);
        m_dlgLargeText.ShowText();
    }
}

CTableView::~CTableView() = default;

// ------------------------------------------------------------------------------------ window

int CTableView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    if (!m_grid.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, GridId) || !m_grid.GetSafeHwnd())
        return -1;
    // The config string holds two items per column, a name and a flag, so 30 items make 15
    // columns.
    const int pairs = GetListItemsCount(m_pParams->GetConfigString()) / 2;
    m_grid.SetCols(pairs);
    m_grid.SetFixedCols(0);
    m_grid.SetRows(3);
    m_grid.SetFixedRows(HeaderRows);
    m_grid.SetBackColorBkg(m_grid.GetBackColor());
    m_grid.SetFocusRect(flexFocusNone);
    m_grid.SetAllowBigSelection(FALSE);
    m_grid.SetSelectionMode(flexSelectionByRow);
    m_grid.SetGridLines(flexGridFlat);
    m_grid.SetWordWrap(TRUE);
    m_grid.SetScrollTrack(TRUE);
    m_grid.SetRowHeight(0, 2 * m_grid.GetRowHeight(0));
    // The handler captures this view, so OnDestroy takes it off again before the grid goes.
    m_grid.OnMouseDown = [this](short button, short shift, long x, long y) { OnMouseDownGrid(button, shift, x, y); };
    m_pDoc = dynamic_cast<CVamberDoc*>(GetDocument());
    return 0;
}

void CTableView::OnDestroy()
{
    // Keeps the chosen title parameter in the application's settings, where the constructor of the
    // next table reads it.
    theApp().m_strPopupParams = m_pTitleParams->GetSelectionString();
    // Cleared before the grid is destroyed, so that no late mouse event calls into a view that is
    // going away.
    m_grid.OnMouseDown = nullptr;
    if (m_grid.GetSafeHwnd())
        m_grid.DestroyWindow();
    if (m_dlgLargeText.GetSafeHwnd())
        m_dlgLargeText.DestroyWindow();
    CView::OnDestroy();
}

void CTableView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // A size message can arrive before the grid exists.
    if (m_grid.GetSafeHwnd())
        m_grid.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

void CTableView::OnMButtonDown(UINT, CPoint) { Default(); }

// ------------------------------------------------------------------------------------ header

void CTableView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (!m_pDoc)
        m_pDoc = dynamic_cast<CVamberDoc*>(GetDocument());
    // Alignment and bold type apply to the grid's current cell, so row and column are set before
    // each of them.
    m_grid.SetRow(0);
    const CString config = m_pParams->GetConfigString();
    const int pairs = GetListItemsCount(config) / 2;
    m_colParams.RemoveAll();
    for (int i = 0; i < pairs && i < m_grid.GetCols(); ++i) {
        m_grid.SetCol(i);
        m_grid.SetCellAlignment(flexAlignCenterCenter);
        m_grid.SetCellFontBold(TRUE);
        // Names stand at the even items of the config string; the odd ones are their flags.
        const int p = m_pParams->FindName(GetListItem(config, 2 * i));
        m_colParams.Add(BYTE(std::max(p, 0)));
        m_grid.SetTextMatrix(0, i, m_pParams->GetParamName(p));
        m_grid.SetTextMatrix(1, i, m_pParams->GetUnit(p));
        m_grid.SetColWidth(i, ColumnWidth(*m_pParams->GetParam(std::max(p, 0))));
    }
    m_grid.SetRow(1);
    for (int i = 0; i < m_grid.GetCols(); ++i) {
        m_grid.SetCol(i);
        m_grid.SetCellAlignment(flexAlignCenterCenter);
    }
    // A test opened from its file is updated before its views' initial update: its rows were
    // counted as shown while the table had no columns yet. They are filled now.
    if (m_pDoc && m_pDoc->m_nTableRowsShown > 0) {
        m_pDoc->m_nTableRowsShown = 0;
        OnUpdate(nullptr, HINT_CHANGED, nullptr);
    }
}

void CTableView::BuildHeader()
{
    // Sets only the texts and the column map. Widths follow in SetColumnWidths, which OnUpdate
    // calls for HINT_TABLE.
    const CString config = m_pParams->GetConfigString();
    const int pairs = GetListItemsCount(config) / 2;
    m_colParams.RemoveAll();
    if (m_grid.GetCols() != pairs)
        m_grid.SetCols(pairs);
    for (int i = 0; i < pairs; ++i) {
        // A name that is not found falls back to parameter 0, so that m_colParams keeps one entry
        // per column.
        const int p = std::max(m_pParams->FindName(GetListItem(config, 2 * i)), 0);
        m_colParams.Add(BYTE(p));
        m_grid.SetTextMatrix(1, i, m_pParams->GetUnit(p));
        m_grid.SetTextMatrix(0, i, m_pParams->GetParamName(p));
    }
}

void CTableView::TakeColumnSettings()
{
    const CVamberApp& app = theApp();
    m_pParams->SetSelectionString(app.m_strViewableParams);
    m_pParams->SetConfigString(app.m_strParamsConfig);
}

void CTableView::SetColumnWidths()
{
    for (int c = 0; c < m_colParams.GetSize() && c < m_grid.GetCols(); ++c)
        m_grid.SetColWidth(c, ColumnWidth(*m_pParams->GetParam(m_colParams[c])));
    if (!m_grid.GetRedraw())
        m_grid.SetRedraw(TRUE);
}

// ------------------------------------------------------------------------------------ update

void CTableView::RebuildTable() { OnUpdate(nullptr, HINT_SETTINGS, nullptr); }

void CTableView::ReloadSettings()
{
    // Takes the columns from the application's settings again; RebuildTable alone goes on with
    // those already in m_pParams.
    TakeColumnSettings();
    RebuildTable();
}

void CTableView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    ASSERT_INTERFACE_THREAD();
    if (!m_pDoc || !m_pDoc->m_pFullBreathMap)
        return;
    // Handled before the test for row hints, so that a move of the threshold cursor alone scrolls
    // and highlights without filling any row.
    if (lHint & HINT_THRESHOLD_CURSOR)
        FollowSelectedRow();
    if (!(lHint & HINT_TABLE_ROWS))
        return;
    CVamberApp& app = theApp();
    CFullBreathMap& map = *m_pDoc->m_pFullBreathMap;
    if (lHint & HINT_TABLE_COLUMNS) {
        m_pDoc->m_nTableRowsShown = 0;
        BuildHeader();
    }
    {
        // The acquisition adds rows under this lock.
        CSingleLock lock(&app.m_csShared, TRUE);
        const int n = map.GetSize();
        if (m_pDoc->m_nTableRowsShown > n)
            m_pDoc->m_nTableRowsShown = 0; // rows went: refill
        m_grid.SetRedraw(FALSE);
        m_grid.SetRows(HeaderRows + n);
        CWaitCursor wait;
        // Taken before the loop, which raises the counter with each row it fills.
        const bool refill = m_pDoc->m_nTableRowsShown == 0;
        FindThresholdRows(n, refill);
        struct Mark {
            DWORD set;
            int row;
            int* prev;
            Colour colour;
        };
        // The row numbers are copied here, so FindThresholdRows must have run already. The
        // previous rows are pointers, because the loop writes the new place of a mark back to the
        // member.
        const Mark marks[] = {{map.m_dwAT, m_nAtRow, &m_nPrevAtRow, AtRow},
                              {map.m_dwRCP, m_nRcpRow, &m_nPrevRcpRow, RcpRow},
                              {map.m_dwAeT, m_nAetRow, &m_nPrevAetRow, AetRow}};
        // Only rows not shown yet are filled: with 40 shown and 43 in the map, i runs from 40 to
        // 42.
        for (int i = m_pDoc->m_nTableRowsShown; i < n; ++i) {
            const int r = int(HeaderRows) + i;
            PaintPlainRow(r, i);
            for (const Mark& mark : marks) {
                if (!mark.set || mark.row != i)
                    continue;
                m_grid.SetRow(r);
                // The row is highlighted at present: the colour saved for it must become the
                // mark's, or the end of the highlight would bring the old colour back.
                if (m_nCurrentRow == r)
                    m_crCurrentSaved = m_crColours[mark.colour];
                PaintRow(r, m_crColours[mark.colour]);
                const int p = *mark.prev;
                // -1 means the mark had no row before. The old row is repainted only if it still
                // exists and is not the row marked now; 'p' is a grid row, 'i' a result index,
                // hence the subtraction.
                if (p != -1 && p - int(HeaderRows) >= 0 && p - int(HeaderRows) < n && p - int(HeaderRows) != i) {
                    // The mark moved: its old row gets the colour of an ordinary row back.
                    PaintPlainRow(p, p - int(HeaderRows));
                    // Filled again because the repainting also wiped the colour of cells within
                    // the predicted range.
                    FillRow(p, p - int(HeaderRows));
                }
                *mark.prev = r;
            }
            // Must follow the painting: FillRow colours single cells within the predicted range,
            // and painting the row afterwards would cover them.
            FillRow(r, i);
            m_pDoc->m_nTableRowsShown += 1;
        }
        m_grid.SetRedraw(TRUE);
    }
    if (lHint & HINT_TABLE_LAST_ROW) {
        SCROLLINFO info;
        if (m_grid.GetScrollInfo(SB_VERT, &info) && info.nMin != 0 && info.nMax != 100)
            m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    }
    if (lHint & HINT_TABLE)
        SetColumnWidths();
    // The threshold mode shows in the header rows from its first update on.
    if (m_pDoc->m_bThresholdMode && !m_bHeaderMarked)
        MarkHeaderRows();
    // Goes back to false when the mode ends, so the header is marked anew the next time it starts.
    m_bHeaderMarked = m_pDoc->m_bThresholdMode != 0;
}

void CTableView::FollowSelectedRow()
{
    // A negative row means that nothing is selected: the header and the highlighted row get their
    // colours back.
    const int row = m_pDoc->m_nTableSelectedRow;
    if (row < 0) {
        RestoreRowColours();
        return;
    }
    // Leaves two rows of context above the selected one: row 10 scrolls to 8, while rows 0 to 2
    // scroll to the top.
    ScrollToRow(std::max(row - 2, 0));
    HighlightRow(row + int(HeaderRows));
}

void CTableView::FindThresholdRows(int rowCount, bool refill)
{
    // Finds for each threshold the first result at or after its time: with rows at 10, 20 and 30
    // s, a mark at 25 s gets index 2. The outcome is kept between updates, so that an appended row
    // does not cost a search through the whole test.
    const CFullBreathMap& map = *m_pDoc->m_pFullBreathMap;
    const DWORD set[3] = {map.m_dwAT, map.m_dwRCP, map.m_dwAeT};
    const CRecord* records[3] = {&map.GetATRecord(), &map.GetRCPRecord(), &map.GetAeTRecord()};
    int* rows[3] = {&m_nAtRow, &m_nRcpRow, &m_nAetRow};
    bool changed = refill;
    MarkKey keys[3];
    for (int k = 0; k < 3; ++k) {
        keys[k].set = set[k];
        // A threshold that is not set compares with time 0, so whatever its record holds does not
        // count as a change.
        keys[k].time = set[k] ? records[k]->GetParamValue(ParamTime) : 0.0;
        changed = changed || !(keys[k] == m_marks[k]);
    }
    // One changed threshold, or a refill, restarts the search for all three from the first row.
    if (changed) {
        for (int k = 0; k < 3; ++k)
            m_marks[k] = keys[k];
        m_nMarkRowsSearched = 0;
    }
    for (int k = 0; k < 3; ++k) {
        if (!m_marks[k].set || m_marks[k].found)
            continue;
        // A mark with no row at or after its time keeps the row it had.
        for (int i = m_nMarkRowsSearched; i < rowCount; ++i) {
            if (map.GetParamValue(i, ParamTime) >= m_marks[k].time) {
                *rows[k] = i;
                m_marks[k].found = true;
                break;
            }
        }
    }
    m_nMarkRowsSearched = rowCount;
}

void CTableView::PaintPlainRow(int row, int result)
{
    // The order sets the priority, since each paint covers the one before: a removed row shows as
    // removed even if an event lies on it.
    PaintNormalRow(row);
    if (IsEventTime(int(RowSeconds(*m_pDoc->m_pFullBreathMap->GetRecord(result)))))
        PaintEventRow(row);
    if (EveryBreath() && FindRemovedRow(row) >= 0)
        PaintRemovedRow(row);
}

// Interval 0 is the setting in which rows can be removed, restored or given another heart rate;
// the menu and the row colours depend on it.
bool CTableView::EveryBreath() const { return m_pDoc && m_pDoc->m_pFullBreathMap->GetInterval() == 0; }

// ------------------------------------------------------------------------------------ cells

void CTableView::FillRow(int row, int result)
{
    CVamberApp& app = theApp();
    const CFullBreathMap& map = *m_pDoc->m_pFullBreathMap;
    const CRecord& record = *map.GetRecord(result);
    auto* torvi = dynamic_cast<CDocTorviTest*>(m_pDoc);
    // Predictions are compared only when the setting is on and the document is a CDocTorviTest,
    // which holds the chart data needed to look them up.
    const bool predicts = app.m_nTablePredicts == 1 && torvi;
    // Rows are filled oldest first: the window ends with the newest row, whether or not its
    // parameter is a column of the table.
    if (m_nTitleParam >= 0 && m_dlgLargeText.GetSafeHwnd()) {
        m_dlgLargeText.m_strText = TitleText(m_nTitleParam, result);
        m_dlgLargeText.ShowText();
    }
    for (int c = 0; c < m_colParams.GetSize(); ++c) {
        const int p = m_colParams[c];
        const COnLineParam& param = *m_pParams->GetParam(p);
        if (!param.IsSelected())
            continue;
        const double value = record.GetParamValue(p);
        switch (p) {
        case ParamSerial: {
            CString text;
            text.Format("%d", row - int(HeaderRows) + 1);
            m_grid.SetTextMatrix(row, c, text);
            break;
        }
        case ParamTime: m_grid.SetTextMatrix(row, c, FormatHms(RowSeconds(record))); break;
        case ParamClock: m_grid.SetTextMatrix(row, c, TitleText(ParamClock, result)); break;
        case ParamHR:
        case ParamBorg:
            // For these two parameters zero also counts as no reading and shows as dashes.
            if (value <= 0)
                m_grid.SetTextMatrix(row, c, "----");
            else
                SetCellValue(row, c, value, param.GetDecimals());
            break;
        case ParamFeCO2:
            // This value is shown only when the row also has a value for ParamFeO2.
            if (value == NO_VALUE || record.GetParamValue(ParamFeO2) == NO_VALUE)
                m_grid.SetTextMatrix(row, c, "----");
            else
                SetCellValue(row, c, value, param.GetDecimals());
            break;
        default:
            if (value == NO_VALUE)
                m_grid.SetTextMatrix(row, c, "----");
            else
                SetCellValue(row, c, value, param.GetDecimals());
            break;
        }
        if (!predicts)
            continue;
        // Values within the predicted range, widened by a fifth on each side, show in green.
        const int predicted = torvi->m_chartData.GetParamInfo(p).m_nGroup;
        // The parameter's group number serves as the index into the predicted values; outside the
        // list there is no prediction for it.
        if (predicted < 0 || predicted >= m_pDoc->m_predictParams.GetSize())
            continue;
        const CPredictTorviParam* item = m_pDoc->m_predictParams.Get(predicted);
        const double low = item->GetPredictLowValue(), high = item->GetPredictHighValue();
        // With a predicted range of 2.0 to 3.0, values from 1.6 to 3.6 are coloured. A missing
        // prediction or a missing value colours nothing.
        if (item->GetPredictValue() != NO_VALUE && value != NO_VALUE && low - 0.2 * low <= value && value <= 1.2 * high) {
            m_grid.SetRow(row);
            m_grid.SetCol(c);
            m_grid.SetCellBackColor(m_crColours[Predicted]);
        }
    }
}

CString CTableView::TitleText(int param, int result) const
{
    const CFullBreathMap& map = *m_pDoc->m_pFullBreathMap;
    const CRecord& record = *map.GetRecord(result);
    switch (param) {
    case ParamSerial: {
        CString text;
        text.Format("%d", result + 1);
        return text;
    }
    case ParamTime: return FormatHms(RowSeconds(record));
    case ParamClock: {
        // This test's own start, so that a second open test shows its own clock.
        const long start = long(CVamberApp::GetTestTime(m_pDoc->m_pTestData));
        // The remainder carries the clock over midnight: a start at 86000 s plus 1000 s gives 600,
        // shown as "00:10:00".
        return FormatHms((RowSeconds(record) + start) % SecondsPerDay);
    }
    default: break;
    }
    const double value = record.GetParamValue(param);
    return value == NO_VALUE ? CString("----") : FormatDecimals(value, m_pParams->GetParam(param)->GetDecimals());
}

void CTableView::SetCellValue(int row, int col, double value, int decimals)
{
    // Negative values are shown as zero, so -0.3 with one decimal reads "0.0". Callers write
    // dashes for NO_VALUE before they get here.
    m_grid.SetTextMatrix(row, col, FormatDecimals(value <= 0 ? 0.0 : value, decimals));
}

void CTableView::PaintRow(int row, COLORREF colour)
{
    if (row < 0 || row >= m_grid.GetRows())
        return;
    // Painting moves the grid's current row and column, so a caller that needs the user's
    // selection must read it first, as OnRemoveRestore does.
    m_grid.SetRow(row);
    for (int c = 0; c < m_grid.GetCols(); ++c) {
        m_grid.SetCol(c);
        m_grid.SetCellBackColor(colour);
    }
}

BOOL CTableView::IsEventTime(int seconds) const
{
    const CTestData* data = m_pDoc ? m_pDoc->m_pTestData : nullptr;
    if (!data)
        return FALSE;
    // Compares the time of day in whole seconds, without the date, in the same form as RowSeconds.
    for (int k = 0; k < data->GetMarkerCount(); ++k) {
        const COleDateTime& t = data->GetMarker(k)->m_time;
        if (t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond() == seconds)
            return TRUE;
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------ rows and marks

int CTableView::FindRemovedRow(int row) const
{
    if (!m_pDoc || !m_pDoc->m_pFullBreathMap)
        return -1;
    // The list holds grid rows, header rows included, not result indexes. The returned position in
    // the list lets OnRemoveRestore delete the entry.
    const CDWordArray& removed = m_pDoc->m_pFullBreathMap->m_dwRemovedBreaths;
    for (int k = 0; k < removed.GetSize(); ++k)
        if (long(removed[k]) == row)
            return k;
    return -1;
}

void CTableView::ScrollToRow(int n)
{
    SCROLLINFO info;
    // The position is counted from the bar's minimum: with a minimum of 2, n = 10 goes to position
    // 12.
    if (m_grid.GetScrollInfo(SB_VERT, &info) && info.nMin != 0 && info.nMax != 100)
        m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, info.nMin + n));
}

void CTableView::HighlightRow(int row)
{
    if (row < 0)
        return;
    // The previous row is restored before the new colour is read. If the same row were highlighted
    // twice in the other order, the highlight itself would be saved as its normal colour.
    if (m_nCurrentRow >= 0)
        PaintRow(m_nCurrentRow, m_crCurrentSaved);
    m_grid.SetRow(row);
    m_nCurrentRow = row;
    m_crCurrentSaved = m_grid.GetCellBackColor();
    PaintRow(row, m_crColours[Highlighted]);
}

void CTableView::MarkHeaderRows()
{
    // Forgets the highlighted row, so that the next highlight has no earlier row to restore.
    m_nCurrentRow = -1;
    PaintRow(0, m_crColours[AtRow]);
    PaintRow(1, m_crColours[AtRow]);
}

void CTableView::RestoreRowColours()
{
    PaintRow(0, m_grid.GetBackColorFixed());
    PaintRow(1, m_grid.GetBackColorFixed());
    if (m_nCurrentRow >= 0)
        PaintRow(m_nCurrentRow, m_crCurrentSaved);
}

// ------------------------------------------------------------------------------------ edits

void CTableView::OnUpdateRemoveRestore(CCmdUI* pCmdUI) { pCmdUI->Enable(EveryBreath()); }

void CTableView::OnRemoveRestore()
{
    if (!m_pDoc)
        return;
    CVamberApp& app = theApp();
    CFullBreathMap& map = *m_pDoc->m_pFullBreathMap;
    // The selection may have been drawn upwards, so its ends are put in order. The lower limit
    // leaves out the first result row; if only that row is selected, first exceeds last and
    // nothing is edited or recorded.
    const long first = std::max(std::min(m_grid.GetRow(), m_grid.GetRowSel()), HeaderRows + 1);
    const long last = std::max(m_grid.GetRow(), m_grid.GetRowSel());
    // Serial numbers of the rows, for the event that records the edit.
    CString removed, restored;
    {
        CSingleLock lock(&app.m_csShared, TRUE);
        map.SetCumulativeVolume(0.0);
        for (long r = first; r <= last; ++r) {
            m_grid.SetRow(r);
            const int k = FindRemovedRow(int(r));
            // Each row is toggled by itself, so one selection can remove some rows and restore
            // others; the reference picks the list its serial number goes to.
            CString& list = k >= 0 ? restored : removed;
            list.AppendFormat(list.IsEmpty() ? "%ld" : ", %ld", r - HeaderRows + 1);
            if (k >= 0) {
                PaintNormalRow(int(r));
                // The highlight will later be replaced by the saved colour, which therefore has to
                // follow the edit.
                if (r == m_nCurrentRow)
                    m_crCurrentSaved = m_crColours[Normal];
                map.m_dwRemovedBreaths.RemoveAt(k);
                map.RestoreBreath(int(r) - 1);
            } else {
                if (r == m_nCurrentRow)
                    m_crCurrentSaved = m_crColours[Removed];
                PaintRemovedRow(int(r));
                map.m_dwRemovedBreaths.Add(DWORD(r));
                map.InterpolateBreath(int(r) - 1);
            }
        }
        // The rows depend on the breaths alone: one recalculation serves every edited breath.
        if (first <= last)
            map.Recalculate();
    }
    if (first <= last) {
        CString comment;
        if (!removed.IsEmpty())
            comment.Format(LoadStringA(IDS_TABLE_EDIT_REMOVED_ROWS), removed.GetString());
        if (!restored.IsEmpty()) {
            if (!comment.IsEmpty())
                comment += "\r\n";
            comment.AppendFormat(LoadStringA(IDS_TABLE_EDIT_RESTORED_ROWS), restored.GetString());
        }
        // The event is placed at the time of the first edited row. It is added before RowsEdited,
        // whose refill asks for event times to colour the rows.
        RecordEdit(IDS_TABLE_EDIT_REMOVE_RESTORE, int(first - HeaderRows), comment);
    }
    RowsEdited();
}

void CTableView::OnHREdit()
{
    if (!m_pDoc)
        return;
    CFullBreathMap& map = *m_pDoc->m_pFullBreathMap;
    const int breath = int(m_grid.GetRow()) - 1;
    int before = 0;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        // The header and the first result row give a breath below 1 and are refused, the same
        // limit as in OnRemoveRestore.
        if (breath < 1 || breath >= map.GetSize())
            return;
        before = int(map.GetParamValue(breath - 1, ParamHR));
    }
    CDlgHREdition dialog;
    // The dialog's field is unsigned, so a negative reading is offered as 0.
    dialog.m_nHR = UINT(std::max(before, 0));
    // The lock is not held while the dialog is open, since the acquisition would wait for it as
    // long as the user does.
    if (dialog.DoModal() != IDOK)
        return;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        map.SetBreathHR(double(dialog.m_nHR), breath);
        map.SetCumulativeVolume(0.0);
        map.Recalculate();
    }
    CString comment;
    comment.Format(LoadStringA(IDS_TABLE_EDIT_HR_COMMENT), breath, before, int(dialog.m_nHR));
    RecordEdit(IDS_TABLE_EDIT_HR, breath - 1, comment);
    RowsEdited();
}

void CTableView::RecordEdit(UINT nameId, int firstResultRow, const CString& comment)
{
    CTestData* data = m_pDoc->m_pTestData;
    COleDateTime time;
    // Without test data or a time for the row, the edit stands but leaves no event.
    if (!data || !m_pDoc->RowTime(firstResultRow, time))
        return;
    auto* marker = new CMarker;
    marker->m_strName = LoadStringA(nameId);
    marker->m_strComment = comment + "\r\n" + COleDateTime::GetCurrentTime().Format("%Y-%m-%d %H:%M:%S");
    marker->m_time = time;
    // The crash copy may be storing the test meanwhile.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    data->AddMarker(marker);
}

void CTableView::RowsEdited()
{
    // The chart data is rebuilt before the views are told, so the charts do not redraw from the
    // old breaths. The counter is set to 0 to make this table fill all its rows again.
    if (auto* torvi = dynamic_cast<CDocTorviTest*>(m_pDoc))
        torvi->RebuildChartData();
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->m_nTableRowsShown = 0;
    m_pDoc->UpdateAllViews(nullptr, HINT_CHANGED, nullptr);
}

void CTableView::OnContextInsertEvent()
{
    if (m_pDoc)
        m_pDoc->OnCmdMsg(ID_TEST_INSERT_EVENT, CN_COMMAND, nullptr);
}

// ------------------------------------------------------------------------------------ mouse and menu

void CTableView::OnMouseDownGrid(short button, short shift, long x, long y)
{
    // Compared for equality: Ctrl or Alt alone resets the row's text colour, while Ctrl with Shift
    // counts as a plain click.
    if (button == flexLeftButton && (shift == flexCtrlMask || shift == flexAltMask)) {
        m_grid.SetRedraw(FALSE);
        // Read before the loop, which moves the current cell along the row.
        const long row = m_grid.GetRow();
        for (int c = 0; c < m_grid.GetCols(); ++c) {
            m_grid.SetCol(c);
            m_grid.SetRow(row);
            m_grid.SetCellForeColor(0);
        }
        m_grid.SetRedraw(TRUE);
    } else if (button == flexLeftButton) {
        OnRowClick();
    } else if (button == flexRightButton) {
        OnContextMenu(this, CPoint(int(x), int(y)));
    }
}

void CTableView::OnRowClick()
{
    // The acquisition may be appending rows: the row is read under the lock.
    auto* torvi = dynamic_cast<CDocTorviTest*>(m_pDoc);
    COleDateTime time;
    if (!torvi || !torvi->RowTime(m_grid.GetRow() - HeaderRows, time))
        return;
    // The phase is looked up by seconds since the start: a row at 00:01:30 passes 90.
    torvi->ShowPhaseAtTime(double(long(time.GetHour()) * 3600 + time.GetMinute() * 60 + time.GetSecond()), 1);
}

void CTableView::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_TABLE_CONTEXT))
        return;
    // The two editing commands are taken out of the menu when the rows are not single breaths.
    if (!EveryBreath()) {
        menu.DeleteMenu(ID_TABLE_REMOVE_RESTORE, MF_BYCOMMAND);
        menu.DeleteMenu(ID_TABLE_HR_EDIT, MF_BYCOMMAND);
    }
    // The point is relative to the view, while the popup menu needs screen coordinates.
    CRect rect;
    GetWindowRect(&rect);
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, rect.left + point.x, rect.top + point.y, this);
    menu.DestroyMenu();
}

// ------------------------------------------------------------------------------------ parameters

void CTableView::OnParameters()
{
    CShowParamsDlg dialog(m_pParams.get(), nullptr, TRUE);
    dialog.SetUse(CShowParamsDlg::Use::TableColumns);
    if (dialog.DoModal() != IDOK)
        return;
    CVamberApp& app = theApp();
    // The accepted columns also become the application's settings, which new tables and
    // ReloadSettings read.
    app.m_strViewableParams = m_pParams->GetSelectionString();
    app.m_strParamsConfig = m_pParams->GetConfigString();
    OnUpdate(nullptr, HINT_SETTINGS, nullptr);
}

void CTableView::ChooseTitleParameter()
{
    CShowParamsDlg dialog(m_pTitleParams.get(), nullptr, FALSE);
    dialog.SetUse(CShowParamsDlg::Use::TableTitle);
    if (dialog.DoModal() != IDOK)
        return;
    UpdateTitle();
    // Shows the newly chosen parameter at once; otherwise the old value would stay until the next
    // row is filled.
    FillLargeValue();
}

void CTableView::ShowLargeValue(bool show)
{
    if (!m_dlgLargeText.GetSafeHwnd())
        return;
    // The text is renewed before the window appears, and the window is shown without taking the
    // focus.
    if (show)
        FillLargeValue();
    m_dlgLargeText.ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

bool CTableView::IsLargeValueShown() const
{
    return m_dlgLargeText.GetSafeHwnd() && m_dlgLargeText.IsWindowVisible();
}

void CTableView::FillLargeValue()
{
    if (!m_pDoc || !m_dlgLargeText.GetSafeHwnd())
        return;
    CString text;
    {
        // The acquisition adds rows under this lock.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        // -1 when there are no rows yet; the text then stays empty. It is put together under the
        // lock and shown after the lock is released.
        const int newest = m_pDoc->m_pFullBreathMap->GetSize() - 1;
        if (m_nTitleParam >= 0 && newest >= 0)
            text = TitleText(m_nTitleParam, newest);
    }
    m_dlgLargeText.m_strText = text;
    m_dlgLargeText.ShowText();
}

void CTableView::UpdateTitle()
{
    CByteArray flags;
    m_pTitleParams->GetSelection(flags);
    // The first parameter switched on wins. With none switched on, the earlier parameter and
    // caption stay.
    for (int p = 0; p < flags.GetSize(); ++p) {
        if (!flags[p])
            continue;
        m_nTitleParam = p;
        CString caption;
        caption.Format("%s [%s]", m_pTitleParams->GetParamName(p).GetString(), m_pTitleParams->GetUnit(p).GetString());
        if (m_dlgLargeText.GetSafeHwnd())
            m_dlgLargeText.SetWindowText(caption);
        return;
    }
}

// ------------------------------------------------------------------------------------ printing

void CTableView::OnPrintTable()
{
    // Set before printing starts, since OnBeginPrinting and OnPrint read it to choose report 1
    // instead of 0.
    m_bPrintTable = TRUE;
    OnFilePrint();
}

BOOL CTableView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CTableView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    if (!pDC->IsPrinting())
        return;
    // One logical unit is 1/100 inch on the page.
    pDC->SetMapMode(MM_ISOTROPIC);
    // In this mapping mode the window extent has to be set before the viewport extent. At 600 dots
    // per inch, 100 units cover 600 pixels and 50 units cover 300.
    pDC->SetWindowExt(100, 100);
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
}

void CTableView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pDoc)
        m_pDoc->BeginReport(pDC, pInfo, m_bPrintTable ? 1 : 0);
}

void CTableView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pDoc)
        m_pDoc->PrintReportPage(pDC, pInfo, m_bPrintTable ? 1 : 0);
}

void CTableView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pDoc)
        m_pDoc->EndReport(pDC, pInfo);
    // Cleared even without a document, so that the next ordinary print command gets report 0
    // again.
    m_bPrintTable = FALSE;
}
