// The chart views of a test window. CViewChart is the base of every chart; the test charts
// CViewChart1..4, the online signal charts, the flow-volume charts and the threshold charts derive
// from it. Each pane class is its own class because its name keys the view's settings.
//
// A chart draws in a logical space of 4096 x 2048 units that is stretched over the window or over
// a box of a printed page, so one drawing routine (OnDraw: DrawChart, then DrawCurves) serves the
// screen and paper. Every drawing step and every command handler is virtual, so a derived chart
// replaces a step or a handler by overriding it.
#pragma once

#include "documents/ChartPane.h"
#include "views/BaseFlowView.h"
#include "views/ChartOverlay.h"

#include "core/Array.h"
#include "ui/Gdi.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class CChartData;
class CChartParamInfo;
class CRecord;
class CCmdUI;
class COnLineParamSet;
class CRgn;
class CScrollBar;
class CVamberDoc;

// Display options of a chart (its style).
enum : DWORD {
    CHS_GRID = 0x10,        // horizontal grid lines
    CHS_CONTEXTMENU = 0x400, // the chart offers its context menu (never stored)
    CHS_EVENTS = 0x800,     // vertical lines at the test's event markers
    CHS_PREDICTS = 0x1000,  // lines at the predicted values
    CHS_THRESHOLDS = 0x2000, // AT, RCP and Aet lines
};
// The part of the style that the settings keep.
inline constexpr DWORD CHS_STORED_MASK = 0x383F;

// Chart types: curves as lines or as square points.
enum : int { CT_LINEAR = 1, CT_POINTS = 2 };

// Maps 'value' on an axis from 'min' to 'max' onto 0..length and truncates toward zero. A range
// that is empty, reversed or not finite maps everything to the axis start (0); the result is
// limited in double to +-1,000,000 before it becomes an int, so a wild value never overflows.
int MapToAxis(double value, double min, double max, double length);

class CViewChart : public CBaseFlowView, public CChartPane {
    DECLARE_DYNCREATE(CViewChart)
    DECLARE_MESSAGE_MAP()
public:
    CViewChart();
    ~CViewChart() override;

    // LogicalWidth and LogicalHeight, the logical size of every chart, come with CChartPane.
    static constexpr int PaletteSize = 16;

    // ---- Framework view operations ------------------------------------------------------------
    // Scale-to-fit over 4096 x 2048, the settings of the class's section, the drawn parameters;
    // scroll mode off.
    void OnInitialUpdate() override;
    // Active flag, then every view repaints (hint 0x200) so the active mark moves.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // Fonts, palette, layout, the chart and its curves; on the screen the overlay is inverted
    // again afterwards, so a repaint keeps it.
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    // The document's end of the report, then the print-this-chart flag is cleared.
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // ---- As the documents and the report see the chart (CChartPane) ------------------------------
    // The test's chart panes and the threshold charts override it with their selector.
    int GetReportSelector() const override { return 0; }
    bool IsCardiacOutputChart() const override { return false; }
    // Nothing here: the base chart draws all its rows at every repaint.
    void RequestFullRedraw() override {}
    void SetTimeWindow(double seconds) override;
    bool HasTimeWindow() const override { return m_bScrollMode; }
    CSize GetTotalSize() const override { return CBaseFlowView::GetTotalSize(); }

    // ---- Model ------------------------------------------------------------------------------------
    int GetParamCount() const override { return m_drawnParams.GetSize(); }
    // The section built when still empty, the settings loaded, the drawn parameters re-read, a
    // repaint (after the option sheets, while a test is open and its data are not complete).
    void ReloadSettings() override;
    // The drawn parameters re-read and a repaint (after the parameter definitions changed).
    void RefreshParams();
    // The saved set's selection back (the saved set is deleted); nothing for null.
    void SetDrawnParams(COnLineParamSet* pSaved) override;
    // Keeps only the n-th drawn curve (1-based, catalogue order); returns a full copy of the set
    // as it was, which the caller owns and gives back through SetDrawnParams.
    COnLineParamSet* KeepOnlyCurve(int n) override;
    // Width of the curve and threshold pens (at least 1); the previous width.
    int SetPenWidth(int width) override;
    // The print font's height from the size of the print area in device units and the page's
    // resolution: 100000 / cy on a page of kPrintDpi dots per inch, scaled by dpi / kPrintDpi on any
    // other, so that the text has the same size on paper at any printer resolution.
    void SetPrintFontScale(int cx, int cy, int dpi) override;
    // Loads (TRUE) or stores (FALSE) the settings in the class's section.
    virtual void SerializeSettings(BOOL bLoad);
    // Test chart pane 1..4's default: the laboratory's usual choice, else the chart's own.
    CString TestPaneDefaultParams(int pane) const;
    // The parameters drawn while the class's section stores none: the breathing frequency.
    virtual CString DefaultParams() const;
    // The key under which the class's section lies ("Settings\Views\"; the online charts differ).
    virtual const char* SettingsPrefix() const;
    // Drawn parameters, curve names and legend from the drawn-parameter set, in catalogue order.
    virtual void ParseParams();
    // Multiplies the Y zoom factor by f unless the result leaves 1.1^-10 .. 1.1^10.
    virtual void SetYZoom(double f);
    // Divides (zoom in) or multiplies (zoom out) the time window by 1.1; never below 10 s.
    void ZoomTimeWindow(bool zoomIn);

    // ---- Command handlers (virtual, so a derived chart changes one by overriding it) -------
    virtual void OnShowThresholds();
    virtual void OnUpdateShowThresholds(CCmdUI* pCmdUI);
    // "Parameters...": one to four curves chosen in the parameter dialog; on OK the chart shows them.
    virtual void OnParameters();
    // "X Axis Parameters...": the one X parameter chosen in the parameter dialog.
    virtual void OnXAxisParameters();
    // "RCP Mode": the document's RCP mode toggled; each threshold chart re-selects its plot.
    virtual void OnRcpMode();
    virtual void OnUpdateRcpMode(CCmdUI* pCmdUI);
    // The document's RCP mode changed: the threshold charts show their plot for it.
    void OnRcpModeChanged() override {}
    // The context menu's items that this class does not offer are removed (the base: 33018).
    virtual void TrimContextMenu(CMenu* pPopup);

    // ---- Time window, indicator and marks (ViewChartTimeWindow.cpp) ---------------------------
    // A double click switches the time window on at the time clicked, or off (time X only).
    virtual void OnDoubleClick(UINT nFlags, CPoint point);
    // The window's scroll bar: a line or a page moves the window by one sample.
    virtual void OnHScrollChart(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    // Keys L and R page the window left and right (scroll mode).
    virtual void OnKeyDownChart(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The indicator follows the mouse; the phase status and the tables follow it.
    virtual void OnMouseMoveChart(UINT nFlags, CPoint point);
    // Scroll mode: the window starts at the first row half a window before t (s since the start).
    void ScrollToTime(double t) override;
    // The phase status at the indicator's time.
    virtual void MoveIndicator();
    // The threshold cursor moving (HINT_THRESHOLD_CURSOR) repaints no chart; any other hint does.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    virtual void OnInsertEvent();
    virtual void OnUpdateInsertEvent(CCmdUI* pCmdUI);
    virtual void OnIndicator();
    virtual void OnUpdateIndicator(CCmdUI* pCmdUI);
    // "Insert AT ", "Insert RCP", "Insert Aet": the threshold at the breath nearest the indicator.
    virtual void OnInsertAT();
    virtual void OnUpdateInsertAT(CCmdUI* pCmdUI);
    virtual void OnInsertRCP();
    virtual void OnInsertAet();
    virtual void OnUpdateInsertRCPOrAet(CCmdUI* pCmdUI);
    // "SynchroTable To Chart", "Synchro Charts To Chart".
    virtual void OnSynchroTable();
    virtual void OnSynchroCharts();
    virtual void OnUpdateSynchro(CCmdUI* pCmdUI);
    void OnUpdateSynchroCharts(CCmdUI* pCmdUI);

    // Inverts a logical rectangle on the screen now (outside OnDraw) and keeps it in the overlay,
    // so every later repaint shows it until it is inverted again.
    void InvertOnScreen(const CRect& logical);
    // The same on a device context given (a client one, or the paint one after the chart); a
    // region in device units.
    void InvertKept(CDC* pDC, const CRect& logical);
    void InvertKept(CDC* pDC, const CRgn& device);

    // ---- Drawing steps ----------------------------------------------------------------------------
    virtual BOOL CreateFonts(CDC* pDC, CFont* pFont, CFont** ppOld);
    virtual void SetColours(CDC* pDC);
    virtual BOOL CalcLayout(CDC* pDC);
    void CalcPlotRect(CDC* pDC);
    void CalcLabelCapacity(CDC* pDC);
    virtual void DrawChart(CDC* pDC);
    virtual void DrawCurves(CDC* pDC);
    virtual void DrawGrid(CDC* pDC);
    virtual void DrawAxes(CDC* pDC);
    virtual void DrawAxisLabels(CDC* pDC);
    virtual void DrawBackground(CDC* pDC);
    virtual void DrawLegend(CDC* pDC);
    virtual void DrawPredicted(CDC* pDC);
    virtual void DrawATLine(CDC* pDC);
    virtual void DrawRCPLine(CDC* pDC);
    virtual void DrawAetLine(CDC* pDC);
    virtual void PlaceScrollBar();
    virtual void UpdateScrollRange();
    // The mark of the active chart (a band along the top and the right edge).
    virtual void DrawIndicator(CDC* pDC);
    virtual void DrawLineCurve(CDC* pDC, int p, int j);
    virtual void DrawPointCurve(CDC* pDC, int p, int j);
    virtual void DrawPointMarker(CDC* pDC, int x, int y, int j);
    // After curve j's name in the legend (x: the name's end, y: the middle of its height): nothing
    // here; the point charts draw the curve's marker.
    virtual void DrawLegendMarker(CDC*, int /*x*/, int /*y*/, int /*j*/) {}
    virtual void DrawEventLines(CDC* pDC);

    // The colour of curve j (palette entries 0..7; curve j past the eighth takes entry j mod 8).
    COLORREF CurveColour(int j) const { return m_colours[j % 8]; }

    // ---- Coordinate maps (logical offsets from the plot's bottom-left corner, y upward negative)
    virtual int SampleToX(int k);
    virtual int SampleToY(int k, int p);
    virtual int ValueToX(double v);
    virtual int ValueToY(double v, int p);
    virtual int SampleToXScrolled(int k);
    // x of a time since the start of the test, by the time window in scroll mode, else by the
    // time axis; the event and threshold lines use it.
    int TimeToX(double seconds);

    // ---- Members ---------------------------------------------------------------------------------
    DWORD m_dwStyle = CHS_CONTEXTMENU;
    int m_nChartType = CT_LINEAR;
    int m_nParamX = 1;                           // 1 test time, 2 time of day, else a parameter
    CByteArray m_drawnParams;                    // catalogue indexes of the curves, ascending
    CStringArray m_curveNames;                   // short names; all but the first after 4 spaces
    CString m_strLegend;                         // the curve names joined
    std::unique_ptr<COnLineParamSet> m_pParamSet;  // the curves' selection
    std::unique_ptr<COnLineParamSet> m_pParamXSet; // the X parameter's selection
    CString m_strProfileSection;                 // "Settings\Views\<class>\"
    double m_dYZoom = 1.0;
    // Width of the scrolling time window in seconds ("Scroll Range [sek.]" at construction).
    double m_dTimeWindow;
    // The time window's state: scroll mode, its scroll bar (control 33000), the bar's position, the
    // first sample shown and the X value there.
    BOOL m_bScrollMode = FALSE;
    std::unique_ptr<CScrollBar> m_pScrollBar;
    int m_nScrollPos = 0;
    int m_nFirstSample = 0;
    double m_dWindowStart = 0.0;
    BOOL m_bIndicatorMode = FALSE;
    CPoint m_ptIndicator{-10000, -10000};
    // The indicator's column now inverted on the screen (logical units of the whole chart); empty
    // when none.
    CRect m_rcIndicator;
    BOOL m_bActive = FALSE;
    COLORREF m_crBackground = 0x000000;
    BOOL m_bLightBkGnd = FALSE;
    int m_nPenWidth = 1;
    int m_nPrintFontHeight = 0;
    BOOL m_bPrintThisChart = FALSE;
    // What the chart inverts outside OnDraw (indicator, cursor, bands), inverted again after each
    // screen repaint; the time-window and threshold charts fill it.
    CChartOverlay m_overlay;

    // Layout, computed at each repaint (device "D", logical "L").
    CRect m_rcWholeL, m_rcWholeD;
    CSize m_charL, m_charD;        // average character width, character height
    int m_nAxisColumnD = 0;        // width of one Y-axis column
    int m_nAxisColumnL = 0;
    CRect m_rcPlotD, m_rcPlotL;
    int m_nW = 0, m_nH = 0;        // the plot's logical width and height
    CSize m_aspect;                // device (12, 12) in logical units
    CSize m_tick;                  // x: Y-tick length; y: X-tick length and label gap
    int m_nLegendHeight = 0;
    int m_nNumberLabels = 0, m_nTimeLabels = 0, m_nYLabels = 0;
    COLORREF m_colours[PaletteSize] = {};
    COLORREF m_crContrast = 0;
    COLORREF m_crGrid = 0;

protected:
    enum Threshold { ThresholdAT, ThresholdRCP, ThresholdAet };

    // Time at a plot x: by the window in scroll mode, else by the axis of 'axisParam'. By the X axis
    // it is a value of the X parameter; by the time axis seconds since the start.
    virtual double TimeAtX(int x, int axisParam) const;
    double TimeByXAxis(int x) const;
    double TimeByTimeAxis(int x) const;
    // The time of day at the start of the test when the X parameter is the time of day, else 0.
    double ClockOffset() const;
    // A client point as a logical offset from the plot's bottom-left corner.
    CPoint ClientToPlot(CDC* pDC, CPoint point) const;
    // The scroll bar's position (kept within its range), the first sample and the window start.
    void SetScrollPosition(int position);
    // The indicator's column at the mouse's x (indicator mode, inside the plot, moved); TRUE when
    // it moved.
    BOOL TrackIndicator(CPoint point);
    // Puts the indicator at logical x 'at.x' of the plot whose bottom-left corner is device point
    // 'origin': the column one device pixel wide whose right edge is there, over the plot's
    // height, is inverted on the screen, the previous column is put back, and both are kept.
    void PlaceIndicator(CDC* pDC, CPoint origin, CPoint at);
    void HideIndicator();
    // Marks a threshold at the breath whose value of parameter 'param' is nearest 't', when that
    // breath lies within the exercise rows (the rows are one per breath meanwhile).
    void MarkThresholdAt(Threshold which, double t, int param);
    BOOL CanMarkThreshold() const;
    // Removes the "Charts Kind" submenu and the items 'ids' from the context menu.
    static void TrimChartMenu(CMenu* pPopup, std::initializer_list<UINT> ids);

    // The document's chart data and document, or null outside an exercise test.
    CChartData* ChartData() const;
    CVamberDoc* VamberDoc() const;
    // The axis record that places X values: parameter 1's when the X parameter is the time of day.
    int XAxisParam() const { return m_nParamX == 2 ? 1 : m_nParamX; }
    bool IsTimeX() const { return m_nParamX == 1 || m_nParamX == 2; }
    int SampleCount() const;
    double SeriesValue(int p, int k) const;
    // The X value of sample k (for the time of day, its time since the start).
    double XValue(int k) const;
    // The first sample shown and the window start from the scroll bar (scroll mode).
    void SyncWindowToScrollBar();
    // The plot's bottom-left corner in device units: the origin of most drawing steps.
    CPoint PlotOrigin() const { return CPoint(m_rcPlotD.left, m_rcPlotD.bottom); }
    // The raw value of the X parameter at sample k (the time of day stays the time of day); the
    // time window runs in these values.
    double RawXValue(int k) const;
    // The ticks of the time window in scroll mode: fn(t, x) for each; none when no time label fits.
    void ForEachScrollTick(const std::function<void(double t, int x)>& fn);
    // The runs of curve p in plot offsets, y clamped into the plot, the first starting at x = 0: a
    // row whose value (or, against another parameter, whose x) was not measured ends a run, so
    // that no curve reads it as a 0. 'leadIn' tells whether the first run begins with the point
    // at x = 0, which is where the line starts and not a sample.
    std::vector<std::vector<POINT>> CurveRuns(int p, bool* leadIn = nullptr);
    // A threshold line with its label (AT, RCP, Aet).
    void DrawThresholdLine(CDC* pDC, const CRecord& point, int penStyle, COLORREF colour, const char* label,
                           int labelY);
    // The item state of the background colours and their command.
    void OnBackgroundColour(UINT nID);
    void OnUpdateBackgroundColour(CCmdUI* pCmdUI);
    // Printing: the report of this pane ('mode' when "Print Chart..." asked for it, else 0).
    int ReportMode(int paneMode) const { return m_bPrintThisChart ? paneMode : 0; }
    void BeginChartReport(CDC* pDC, CPrintInfo* pInfo, int paneMode);
    void PrintChartReport(CDC* pDC, CPrintInfo* pInfo, int paneMode);

    void OnChartLinear();
    void OnChartPointing();
    void OnShowEvents();
    void OnUpdateShowEvents(CCmdUI* pCmdUI);
    void OnUpdateXAxisParameters(CCmdUI* pCmdUI);
    void OnPredicts();
    void OnUpdatePredicts(CCmdUI* pCmdUI);
    void OnPrintChart();
    void OnGrid();
    void OnUpdateGrid(CCmdUI* pCmdUI);
    void OnZoomInY();
    void OnZoomOutY();
    void OnZoomInX();
    void OnZoomOutX();
    void OnUpdateZoom(CCmdUI* pCmdUI);
    void OnUpdateZoomX(CCmdUI* pCmdUI);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnContextMenu(CWnd* pWnd, CPoint point);

private:
    mutable CChartData* m_pChartData = nullptr;
    mutable CDocument* m_pChartDataDoc = nullptr;
    // Toggles a style bit and repaints.
    void ToggleStyle(DWORD bit);
};

#define VAMBER_DECLARE_PANE(name, base)                                                                \
    class name : public base {                                                                         \
        DECLARE_DYNCREATE(name)                                                                        \
    };

// A test chart pane: the base chart that prints its own chart (report mode 'mode') after
// "Print Chart..." and the whole report otherwise.
#define VAMBER_DECLARE_TEST_CHART(name, mode)                                                          \
    class name : public CViewChart {                                                                   \
        DECLARE_DYNCREATE(name)                                                                        \
    public:                                                                                            \
        static constexpr int ReportModeOfPane = mode;                                                  \
        int GetReportSelector() const override { return mode; }                                        \
        CString DefaultParams() const override { return TestPaneDefaultParams(mode - 1); }             \
        void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override { BeginChartReport(pDC, pInfo, mode); } \
        void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { PrintChartReport(pDC, pInfo, mode); }     \
    };

VAMBER_DECLARE_TEST_CHART(CViewChart1, 2)
VAMBER_DECLARE_TEST_CHART(CViewChart2, 3)
VAMBER_DECLARE_TEST_CHART(CViewChart3, 4)
VAMBER_DECLARE_TEST_CHART(CViewChart4, 5)
