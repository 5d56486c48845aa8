// The chart panes of a test window as the documents and their report pages use them. The chart
// views, in the views two layers above, implement these interfaces; a document finds its charts
// among its views by them, so it never includes a view.
#pragma once

#include "core/String.h"
#include "ui/Gdi.h"

class CDC;
class COnLineParamSet;

// CChartPane: every chart view.
class CChartPane {
public:
    // Logical size of every chart.
    static constexpr int LogicalWidth = 4096;
    static constexpr int LogicalHeight = 2048;

    // The report's chart selector that picks this chart alone: 2..5 the test's chart panes 1..4,
    // 7..9 the threshold charts 1..3; 0 for any other chart.
    virtual int GetReportSelector() const = 0;
    static constexpr int FirstThresholdSelector = 7;
    // One of the three threshold charts, which the evaluation sets up rather than the settings.
    bool IsThresholdChart() const { return GetReportSelector() >= FirstThresholdSelector; }
    // The chart of the cardiac-output test's own window.
    virtual bool IsCardiacOutputChart() const = 0;

    // The next repaint draws every sample anew (the charts that draw samples as they come).
    virtual void RequestFullRedraw() = 0;
    // The document's RCP mode changed: the threshold charts show their plot for it.
    virtual void OnRcpModeChanged() = 0;
    // Scroll mode: the window starts at the first row half a window before t (s since the start).
    virtual void ScrollToTime(double t) = 0;
    // A new width of the scrolling time window, in seconds, and a repaint.
    virtual void SetTimeWindow(double seconds) = 0;
    // The chart shows its time window (scroll mode): the commands of the window's width act on it.
    virtual bool HasTimeWindow() const = 0;
    // The chart's settings (its parameters, style, colours) read again from the store, and a repaint.
    virtual void ReloadSettings() = 0;

    // ---- Printing into a box of a report page ------------------------------------------------------
    virtual int GetParamCount() const = 0;
    // Keeps only the n-th drawn curve (1-based); returns the set as it was, which the caller owns and
    // gives back through SetDrawnParams.
    virtual COnLineParamSet* KeepOnlyCurve(int n) = 0;
    virtual void SetDrawnParams(COnLineParamSet* pSaved) = 0;
    // The logical size of the chart; empty before its initial update.
    virtual CSize GetTotalSize() const = 0;
    // Width of the curve and threshold pens (at least 1); the previous width.
    virtual int SetPenWidth(int width) = 0;
    // The print font's height from the size of the print area in device units and the page's
    // resolution.
    virtual void SetPrintFontScale(int cx, int cy, int dpi) = 0;
    virtual void OnDraw(CDC* pDC) = 0;

protected:
    ~CChartPane() = default;
};

// The charts that draw channels rather than curves (online signal, flow-volume, cardiac output).
class CChannelPane {
public:
    // Keeps only channel n (1-based); returns the channel string as it was, which the caller gives
    // back through SetChannelString.
    virtual CString KeepOnlyChannel(int n) = 0;
    virtual void SetChannelString(const CString& channels) = 0;

protected:
    ~CChannelPane() = default;
};

// Threshold chart 3, which lends itself to the report's AT plots and load chart. Both return a copy
// of the curves' selection as it was; the caller hands it back through SetDrawnParams.
class CAtPlotPane {
public:
    virtual COnLineParamSet* PrepareReportChart(int nParamX, int y1, int y2, int y3, int y4, BOOL bSetX,
                                                BOOL bReportFlag) = 0;
    virtual COnLineParamSet* PrepareLoadChart() = 0;

protected:
    ~CAtPlotPane() = default;
};

// Threshold chart 2 (V-slope), whose RER curve the report's V-slope chart leaves out.
class CVSlopePane {
public:
    virtual void HideRER() = 0;
    virtual void ShowRER() = 0;

protected:
    ~CVSlopePane() = default;
};
