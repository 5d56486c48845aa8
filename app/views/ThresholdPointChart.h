// CThresholdPointChart: what the two lower threshold charts share. Both plot the exercise rows as
// point markers with a marker after each legend name, and both show the threshold cursor's row as
// a vertical line inverted on the screen. The line is kept in the chart's overlay: a repaint draws
// it again at the cursor row, for as long as that row lies within the exercise rows.
#pragma once

#include "views/ViewChart.h"

class CThresholdPointChart : public CViewChart {
    DECLARE_DYNCREATE(CThresholdPointChart)
public:
    // Where the cursor rectangle rests when no cursor line is shown.
    static constexpr RECT HiddenCursor{5000, 5000, 5010, 5010};

    // The document moved the threshold cursor (HINT_THRESHOLD_CURSOR): the line follows it, nothing
    // else repaints.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The chart anew; on the screen the cursor (and what a derived chart shows with it) again.
    void OnDraw(CDC* pDC) override;

    // The cursor line at result row 'row'; nothing for a row beyond the chart's samples.
    void SetCursorSample(int row);

    void DrawPointCurve(CDC* pDC, int p, int j) override;
    void DrawPointMarker(CDC* pDC, int x, int y, int j) override;
    void DrawLegendMarker(CDC* pDC, int x, int y, int j) override;

    // The cursor line now on the screen (logical units of the whole chart), HiddenCursor when none.
    CRect m_rcCursor{HiddenCursor};
    // The result row of the cursor line, -1 none.
    int m_nCursorRow = -1;

    // Shows parameter x against the given curves (catalogue indexes; those not above 0 are none).
    void ShowPlot(int x, std::initializer_list<int> curves);

protected:
    // The cursor line (and what goes with it) moved to 'row', inverted on pDC and kept in the
    // overlay; the previous one erased.
    virtual void ShowCursorAt(CDC* pDC, int row);
    // Forgets what the overlay showed: the picture under it is drawn anew.
    virtual void ForgetCursor();
    // The exercise rows within the chart's samples; false when there are none.
    bool ExerciseRows(int& first, int& last) const;
    // A point given as a plot offset, in logical units of the whole chart.
    CPoint PlotToChart(CDC* pDC, CPoint plot) const;
};
