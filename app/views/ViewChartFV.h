// The flow-volume charts: the patient's tidal breathing drawn as flow over lung volume inside the
// maximal flow-volume loop that the spirometry program measured before the test, with bars for the
// inspiratory capacity (IC), the expiratory reserve volume (ERV) and the total lung capacity (TLC).
// The loop and the three volumes come from the patient's "totorvi.csv", read once per document;
// the tidal loops from the test's online samples. Lung volume decreases to the right.
#pragma once

#include "views/ViewChartOnLine.h"

#include <array>

class CDocTorviTest;

class CViewChartFV : public CViewChartOnLine {
    DECLARE_DYNCREATE(CViewChartFV)
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int PenCount = 7;
    static constexpr int BreathsShown = 3;
    static constexpr COLORREF MaximalLoopColour = 0x000080; // (128, 0, 0)
    static constexpr int MaximalLoopWidth = 10;
    static constexpr char ResultsFileName[] = "totorvi.csv";

    CViewChartFV();

    // The online settings and channels; the results file read once for the document.
    void OnInitialUpdate() override;
    // Only new online data (0x800): the loops drawn again.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // Flow -2..2 L/s and volume 0..2 L.
    void CreateChannels() override;
    // The online base's redraw hook: the loops start afresh.
    void RequestFullRedraw() override { ResetLoops(); }
    void ResetLoops();
    // The tidal loops follow the repaint; nothing to add sample by sample.
    void DrawNewSample() override { Invalidate(FALSE); }

    void CreatePens();
    // Reads the document's patient's results file into the document (once per document; the
    // message 37930 after a read, a refusal message for a file too large or malformed).
    void ImportSpirometryResults();
    // The path of the results file of the document's patient; empty when there is none.
    CString ResultsFilePath() const;
    void DrawMaximalLoop(CDC* pDC);
    void DrawVolumeBars(CDC* pDC);
    void DrawBreathLoops(CDC* pDC);
    void DrawNumberedRanges(CDC* pDC);
    // The first breath at or after sample 'target'; else the one 'shown' breaths before the last
    // (the first when there are fewer); -1 without breaths.
    int FindBreathSample(int target, int breaths, int shown) const;
    // Volume axis from the residual volume to the litre above TLC, flow axis symmetric over the
    // imported loop and the tidal flows.
    void ScaleAxes();

    void DrawChart(CDC* pDC) override;
    void DrawCurves(CDC* pDC) override;
    void DrawAxes(CDC* pDC) override;
    void DrawGrid(CDC* pDC) override;
    void DrawAxisLabels(CDC* pDC) override;
    void DrawLegend(CDC* pDC) override;
    void OnHScrollChart(UINT code, UINT pos, CScrollBar* pBar) override;
    // L and R step one breath back and on, as the scroll bar's arrows do.
    void OnKeyDownChart(UINT key, UINT repeat, UINT flags) override;

    // Plot offsets of a lung volume (reversed axis) and of a flow (clamped into the plot).
    int VolumeToX(double litres) const;
    int FlowToY(double flow) const;
    // Divisions of an axis: whole units, halved while more than the labels that fit; at least 1.
    static int AxisDivisions(double min, double max, int capacity);
    // The bars' pen and text colour from the background.
    static COLORREF BarColour(COLORREF background, BOOL light);
    bool HasVolumes() const;
    int GetDrawnBreath() const { return m_nDrawnBreath; }

protected:
    CDocTorviTest* TorviDoc() const;

    std::array<CPen, PenCount> m_tidalPens;
    std::array<CPen, PenCount> m_brightPens;
    int m_nFirstDrawn = -1;
    int m_nLastDrawn = -1;
    int m_nDrawnBreath = -1;
};

VAMBER_DECLARE_PANE(CViewChartFV1, CViewChartFV)
VAMBER_DECLARE_PANE(CViewChartFV2, CViewChartFV)
VAMBER_DECLARE_PANE(CViewChartFV3, CViewChartFV)
VAMBER_DECLARE_PANE(CViewChartFV4, CViewChartFV)
