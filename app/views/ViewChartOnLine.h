// The online signal charts: the measuring unit's raw signals (flow, volume, FO2, FCO2) against the
// test time, one Y axis per shown channel. While a test is recorded the chart is a live display: a
// window of fixed length fills from the left with the newest samples and, when a sample falls past
// its right end, is wiped and starts again. Once the test's data are complete a scroll bar pages
// through the recorded samples, one window at a time (the history view).
//
// CViewChartOnLine1..4 are the pane classes (their names key the settings); the cardiac-output
// chart and the flow-volume charts derive from CViewChartOnLine.
#pragma once

#include "views/ViewChart.h"

#include "core/String.h"
#include "core/Kernel.h"

#include <array>
#include <memory>

class CChartOnLineData;
class CChartParamInfo;

class CViewChartOnLine : public CViewChart, public CChannelPane {
    DECLARE_DYNCREATE(CViewChartOnLine)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int ChannelCount = 4;
    enum Channel { Flow = 0, Volume = 1, FO2 = 2, FCO2 = 3 };
    // The named mutex under which every online chart of every running program draws its curves.
    static constexpr char DisplayMutexName[] = "DISPLAY_ONLINE";
    // The scroll bar's range: positions convert to samples by sample count / 32768.
    static constexpr int ScrollLimit = 32768;

    CViewChartOnLine();
    ~CViewChartOnLine() override;

    // ---- Framework view operations ------------------------------------------------------------
    // Repaints only on the activation bit (0x200); the new-row bit (0x800) draws every sample added
    // since the last incremental step, in order.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // ---- Model ------------------------------------------------------------------------------------
    int GetParamCount() const override { return m_shownChannels.GetSize(); }
    // The online settings lie under "Settings\ViewsOnLine\".
    const char* SettingsPrefix() const override;
    void SerializeSettings(BOOL bLoad) override;
    // Shown channels, names and legend from the channel string.
    void ParseParams() override;
    // Every channel's range multiplied by f, without limits.
    void SetYZoom(double f) override;
    // The four channel descriptors (name and range).
    virtual void CreateChannels();
    // An empty string is ignored; otherwise it becomes the channel string and is parsed.
    void SetChannelString(const CString& channels) override;
    const CString& GetChannelString() const { return m_strChannels; }
    // Leaves only the n-th shown channel (1-based) and returns the channel string as it was; the
    // report prints one channel per chart slot and gives the string back with SetChannelString.
    CString KeepOnlyChannel(int n) override;
    CChartParamInfo& GetChannel(int c) const { return *m_channels[size_t(c)]; }

    // ---- Live view ----------------------------------------------------------------------------
    // The next incremental step wipes the chart and starts a new window (a test's start).
    void RequestFullRedraw() override;
    // The incremental step for the newest sample.
    virtual void DrawNewSample();
    // A line from the current position to sample i of channel c in the live window; the end point
    // goes to *x, *y. Nothing for sample 0 or without samples.
    virtual void DrawSampleSegment(CDC* pDC, int i, int* x, int* y, int c);
    // Fills the client area with the background and draws the chart without curves.
    void EraseChartArea(CDC* pDC);
    BOOL IsRedrawAllSet() const { return m_bRedrawAll; }
    double GetLiveWindowStart() const { return m_dLiveStart; }
    int GetLiveFirstSample() const { return m_nLiveFirst; }
    // Where channel c's live curve ends (plot offsets).
    CPoint GetLastPoint(int c) const { return CPoint(m_anLastX[c], m_anLastY[c]); }

    // ---- History view -------------------------------------------------------------------------
    // Enters the history view once the test's data are complete.
    void CreateScrollBar();
    // The window around test time t (scroll mode with samples).
    void ScrollToTime(double t) override;
    void OnHScrollChart(UINT code, UINT pos, CScrollBar* pBar) override;
    void OnKeyDownChart(UINT key, UINT repeat, UINT flags) override;
    int GetScrollPosition() const { return m_nScrollPos; }
    double GetHistoryWindowStart() const { return m_dWindowStart; }
    int GetHistoryFirstSample() const { return m_nFirstSample; }

    // ---- Indicator and markings (the base chart's, with the time of the online window) -------
    // The indicator over the sample area only.
    void OnMouseMoveChart(UINT flags, CPoint point) override;
    // The phase at the indicator's time; in the history view the table's row too.
    void MoveIndicator() override;
    // "SynchroTable To Chart": the tables at the first row of the history window.
    void OnSynchroTable() override;
    // The test time at a logical x of the indicator (offset from the start of the sample area),
    // whatever the axis asked for: the window's own.
    double TimeAtX(int x, int axisParam) const override;

    // "Parameters...": the channels chosen in dialog 161.
    void OnParameters() override;

    // ---- Drawing steps ----------------------------------------------------------------------------
    void SetColours(CDC* pDC) override;
    void DrawChart(CDC* pDC) override;
    void DrawCurves(CDC* pDC) override;
    void DrawBackground(CDC* pDC) override;
    void DrawAxes(CDC* pDC) override;
    void DrawAxisLabels(CDC* pDC) override;
    void DrawGrid(CDC* pDC) override;
    void DrawLegend(CDC* pDC) override;
    void DrawATLine(CDC* pDC) override;
    void DrawRCPLine(CDC* pDC) override;
    void DrawAetLine(CDC* pDC) override;

    // y (plot offset, clamped into the plot) of value v on channel c.
    int ChannelValueToY(double v, int c) const;
    // x (plot offset) of test time t in a window starting at 'start'.
    int TimeToWindowX(double t, double start) const;
    // Width of the axis columns of all shown channels (logical).
    int AxesWidth() const { return m_nAxisColumnL * GetParamCount(); }
    // The device point where the sample area's bottom-left corner lies.
    CPoint SampleAreaOrigin() const { return CPoint(m_rcPlotD.left + m_nAxisColumnD * GetParamCount(), m_rcPlotD.bottom); }

protected:
    // The document's online samples; null outside a test with a breath map.
    CChartOnLineData* OnLineData() const;
    int OnLineCount() const;
    double SampleValue(int i, int c) const;
    // Fonts (the old one in *ppOld), colours and layout for drawing outside a repaint.
    bool PrepareDrawing(CDC* pDC, CFont* pFont, CFont** ppOld);
    // The incremental step for sample s, on a prepared device context.
    void StepToSample(CDC* pDC, int s);
    // The steps for the samples after the last stepped one up to 'last', on the window.
    void StepThrough(int last);
    // Scroll position, bar, first sample and history window start after the position changed.
    void ApplyScrollPosition(int position);
    void SyncHistoryWindow();
    void OnDisabled() {}
    void OnUpdateDisabled(CCmdUI* pCmdUI);

    std::array<std::unique_ptr<CChartParamInfo>, ChannelCount> m_channels;
    CByteArray m_shownChannels;  // channel indexes whose character is '1', ascending
    CString m_strChannels;       // "ParamsStr"
    BOOL m_bRedrawAll = TRUE;
    double m_dLiveStart = 0.0;
    int m_nLiveFirst = 0;
    int m_anLastX[ChannelCount] = {};
    int m_anLastY[ChannelCount] = {};
    // The last sample an incremental step was run for (-1: none since the last full redraw).
    int m_nLastStepped = -1;
    HANDLE m_hDisplayMutex = nullptr;
};

VAMBER_DECLARE_PANE(CViewChartOnLine1, CViewChartOnLine)
VAMBER_DECLARE_PANE(CViewChartOnLine2, CViewChartOnLine)
VAMBER_DECLARE_PANE(CViewChartOnLine3, CViewChartOnLine)
VAMBER_DECLARE_PANE(CViewChartOnLine4, CViewChartOnLine)
