/*
 * Keeps what a chart view is set to show and handles the commands that change it: curves, X
 * parameter, style bits, colours, zoom, print flag and on-screen marks. Settings come from a
 * profile section named after the runtime class, and ParseParams turns the loaded selection into
 * the lists used for drawing, so it has to follow every change of that selection. Most commands
 * alter one member and invalidate the window, leaving the work to the next repaint. Marks inverted
 * outside a repaint are also recorded in the overlay, so that screen and record stay in step. The
 * document is reached through dynamic casts, and the code here that uses it copes with a document
 * of another kind.
 */
#include "views/ViewChart.h"

#include "documents/DocTorviTest.h"
#include "measure/rows/ChartData.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/phases/PhaseData.h"
#include "application/VamberApp.h"
#include "views/dialogs/ShowParamsDlg.h"

#include "../../resources/Vamber/resource.h"
#include "ui/ClientDC.h"
#include "ui/DC.h"
#include "ui/Menu.h"
#include "ui/MessageLoop.h"
#include "ui/PrintInfo.h"
#include "ui/PrintJob.h"
#include "ui/ScrollBar.h"
#include "ui/WmMacros.h"
#include "utilities/Profile.h"
#include "views/LaboratoryChoice.h"

#include <climits>
#include <cmath>

// The class name recorded here becomes the last part of the view's settings section, so renaming a
// pane class makes it look in a different section.
IMPLEMENT_DYNCREATE(CViewChart, CBaseFlowView)
IMPLEMENT_DYNCREATE(CViewChart1, CViewChart)
IMPLEMENT_DYNCREATE(CViewChart2, CViewChart)
IMPLEMENT_DYNCREATE(CViewChart3, CViewChart)
IMPLEMENT_DYNCREATE(CViewChart4, CViewChart)

BEGIN_MESSAGE_MAP(CViewChart, CBaseFlowView)
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_CHART_LINEAR, OnChartLinear)
    ON_COMMAND(ID_CHART_POINTING, OnChartPointing)
    ON_COMMAND(ID_CHART_SHOW_EVENTS, OnShowEvents)
    ON_UPDATE_COMMAND_UI(ID_CHART_SHOW_EVENTS, OnUpdateShowEvents)
    ON_COMMAND(ID_CHART_PARAMETERS, OnParameters)
    ON_COMMAND(ID_CHART_X_PARAMETERS, OnXAxisParameters)
    ON_UPDATE_COMMAND_UI(ID_CHART_X_PARAMETERS, OnUpdateXAxisParameters)
    ON_COMMAND(ID_CHART_PREDICTS, OnPredicts)
    ON_UPDATE_COMMAND_UI(ID_CHART_PREDICTS, OnUpdatePredicts)
    ON_COMMAND(ID_CHART_PRINT, OnPrintChart)
    ON_COMMAND(ID_CHART_GRID, OnGrid)
    ON_UPDATE_COMMAND_UI(ID_CHART_GRID, OnUpdateGrid)
    ON_COMMAND(ID_CHART_SHOW_THRESHOLDS, OnShowThresholds)
    ON_UPDATE_COMMAND_UI(ID_CHART_SHOW_THRESHOLDS, OnUpdateShowThresholds)
    ON_COMMAND_RANGE(ID_CHART_BACKGROUND_BLACK, ID_CHART_BACKGROUND_LIGHT_BLUE, OnBackgroundColour)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CHART_BACKGROUND_BLACK, ID_CHART_BACKGROUND_LIGHT_BLUE, OnUpdateBackgroundColour)
    ON_COMMAND(ID_CHART_ZOOM_IN_Y, OnZoomInY)
    ON_COMMAND(ID_CHART_ZOOM_OUT_Y, OnZoomOutY)
    ON_COMMAND(ID_CHART_ZOOM_IN_X, OnZoomInX)
    ON_COMMAND(ID_CHART_ZOOM_OUT_X, OnZoomOutX)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CHART_ZOOM_IN_Y, ID_CHART_ZOOM_OUT_Y, OnUpdateZoom)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CHART_ZOOM_IN_X, ID_CHART_ZOOM_OUT_X, OnUpdateZoomX)
    ON_COMMAND(ID_CHART_RCP_MODE, OnRcpMode)
    ON_UPDATE_COMMAND_UI(ID_CHART_RCP_MODE, OnUpdateRcpMode)
    VAMBER_ON_WM_MOUSE(WM_LBUTTONDBLCLK, OnDoubleClick)
    VAMBER_ON_WM_MOUSE(WM_MOUSEMOVE, OnMouseMoveChart)
    VAMBER_ON_WM_SCROLL(WM_HSCROLL, OnHScrollChart)
    VAMBER_ON_WM_KEY(WM_KEYDOWN, OnKeyDownChart)
    ON_COMMAND(ID_CHART_INSERT_EVENT, OnInsertEvent)
    ON_UPDATE_COMMAND_UI(ID_CHART_INSERT_EVENT, OnUpdateInsertEvent)
    ON_COMMAND(ID_CHART_INDICATOR, OnIndicator)
    ON_UPDATE_COMMAND_UI(ID_CHART_INDICATOR, OnUpdateIndicator)
    ON_COMMAND(ID_CHART_INSERT_AT, OnInsertAT)
    ON_UPDATE_COMMAND_UI(ID_CHART_INSERT_AT, OnUpdateInsertAT)
    ON_COMMAND(ID_CHART_INSERT_RCP, OnInsertRCP)
    ON_UPDATE_COMMAND_UI(ID_CHART_INSERT_RCP, OnUpdateInsertRCPOrAet)
    ON_COMMAND(ID_CHART_INSERT_AET, OnInsertAet)
    ON_UPDATE_COMMAND_UI(ID_CHART_INSERT_AET, OnUpdateInsertRCPOrAet)
    ON_COMMAND(ID_CHART_SYNCHRO_TABLE, OnSynchroTable)
    ON_UPDATE_COMMAND_UI(ID_CHART_SYNCHRO_TABLE, OnUpdateSynchro)
    ON_COMMAND(ID_CHART_SYNCHRO_CHARTS, OnSynchroCharts)
    ON_UPDATE_COMMAND_UI(ID_CHART_SYNCHRO_CHARTS, OnUpdateSynchroCharts)
END_MESSAGE_MAP()

namespace {

constexpr char ViewsSection[] = "Settings\\Views\\";
// A selection string holds one character per parameter, its position being the catalogue index and
// '1' meaning selected. This one selects index 3, and DefaultParamsX selects index 1, which as
// m_nParamX is the test time.
constexpr char DefaultParamsBF[] = "000100000000000000000000000";
constexpr char DefaultParamsX[] = "010000000000000000000000000";
constexpr int MaxSelectionLength = 128;
// Limits of the Y zoom factor: 1.1^-10 .. 1.1^10.
constexpr double ZoomStep = 1.1;
// Ten steps allow a factor from about 0.386 to about 2.594.
constexpr int ZoomSteps = 10;
constexpr double MinTimeWindow = 10.0;

// One background choice: the menu command, the fill colour and whether it counts as light. The
// colour also decides which menu item is checked, so two entries must not share one.
struct BackgroundColour {
    UINT id;
    COLORREF colour;
    BOOL light;
};
// A COLORREF is laid out as 0x00BBGGRR, so maroon is 0x000080 (red 128) and blue is 0x800000.
constexpr BackgroundColour BackgroundColours[] = {
    {ID_CHART_BACKGROUND_BLACK, 0x000000, FALSE},  {ID_CHART_BACKGROUND_WHITE, 0xFFFFFF, TRUE},
    {ID_CHART_BACKGROUND_MAROON, 0x000080, FALSE}, {ID_CHART_BACKGROUND_GREEN, 0x008000, FALSE},
    {ID_CHART_BACKGROUND_BLUE, 0x800000, FALSE},   {ID_CHART_BACKGROUND_GRAY, 0xC0C0C0, TRUE},
    {ID_CHART_BACKGROUND_CYAN, 0x808000, FALSE},   {ID_CHART_BACKGROUND_LIGHT_GREEN, 0xC0DCC0, TRUE},
    {ID_CHART_BACKGROUND_LIGHT_BLUE, 0xF0CAA6, TRUE},
};

// The application's state bits of an open test (3) and of complete data (5).
bool StateHas(int bits) { return (theApp().m_nState & bits) == bits; }

} // namespace

// For example, value 30 on an axis from 0 to 120 with length 2048 gives 30 / 120 * 2048 = 512. A
// value outside the axis gives a result outside 0..length; keeping it within the plot is left to
// the caller.
int MapToAxis(double value, double min, double max, double length)
{
    constexpr double Limit = 1000000.0;
    const double range = max - min;
    // Written as a negated comparison so that a NaN range is caught too: NaN > 0.0 is false.
    if (!(range > 0.0) || !std::isfinite(range) || !std::isfinite(min))
        return 0;
    // A NaN value stays NaN through this step, and an infinite value times a zero length becomes
    // NaN as well. The check must come before the clamp, which would let NaN through to the int
    // conversion.
    double mapped = (value - min) / range * length;
    if (std::isnan(mapped))
        return 0;
    // Converting a double that does not fit into an int is undefined behaviour, so the limit is
    // applied before the cast. An infinite value ends at the limit.
    mapped = std::clamp(mapped, -Limit, Limit);
    return int(mapped);
}

CViewChart::CViewChart()
    : m_pParamSet(std::make_unique<COnLineParamSet>()), m_pParamXSet(std::make_unique<COnLineParamSet>()),
      m_dTimeWindow(theApp().m_dScrollRange)
{
    // This is separate from m_crBackground, the user's choice: OnEraseBkgnd fills the window with
    // this one, and the background commands do not touch it.
    m_backgroundColor = 0x000000; // the erase colour
}

CViewChart::~CViewChart() = default;

// ------------------------------------------------------------------------------------- documents

CVamberDoc* CViewChart::VamberDoc() const { return dynamic_cast<CVamberDoc*>(GetDocument()); }

// The pointer found is kept together with the document it came from, and a change of document
// forces a new lookup. Only a successful lookup is reused; for a document that is no exercise test
// the cast is repeated at each call. The pointer addresses a member of the document, so it is
// valid just as long as the document is.
CChartData* CViewChart::ChartData() const
{
    // Asked for every sample of every curve: the document's kind is looked up once.
    if (!m_pChartData || m_pChartDataDoc != GetDocument()) {
        auto* doc = dynamic_cast<CDocTorviTest*>(GetDocument());
        m_pChartDataDoc = GetDocument();
        m_pChartData = doc ? &doc->m_chartData : nullptr;
    }
    return m_pChartData;
}

// ------------------------------------------------------------------------------- framework view

void CViewChart::OnInitialUpdate()
{
    CBaseFlowView::OnInitialUpdate();
    SetScaleToFitSize(CSize(LogicalWidth, LogicalHeight));
    // The runtime class is that of the derived pane, so a CViewChart1 gets
    // "Settings\Views\CViewChart1\". The section must be set before SerializeSettings reads from
    // it, and ParseParams must come after the load.
    m_strProfileSection = CString(SettingsPrefix()) + GetRuntimeClass()->m_lpszClassName + "\\";
    SerializeSettings(TRUE);
    ParseParams();
    m_bScrollMode = FALSE;
    if (m_pScrollBar) {
        // The window is destroyed while its CScrollBar object still exists; only then is the
        // object released.
        if (m_pScrollBar->GetSafeHwnd())
            m_pScrollBar->DestroyWindow();
        m_pScrollBar.reset();
    }
}

void CViewChart::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // Set before the update below, so that the repaint already sees the new state. The null sender
    // there means that this view is updated along with the others.
    m_bActive = bActivate;
    CBaseFlowView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    if (CDocument* doc = GetDocument())
        doc->UpdateAllViews(nullptr, HINT_ONLINE);
}

BOOL CViewChart::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CViewChart::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (CVamberDoc* doc = VamberDoc())
        doc->EndReport(pDC, pInfo);
    // ReportMode reads this flag, so it stays set until the document has ended the report.
    m_bPrintThisChart = FALSE;
}

// After "Print Chart..." the pane's own mode is passed on, for example 3 for CViewChart2; for any
// other print job the mode is 0.
void CViewChart::BeginChartReport(CDC* pDC, CPrintInfo* pInfo, int paneMode)
{
    if (CVamberDoc* doc = VamberDoc())
        doc->BeginReport(pDC, pInfo, ReportMode(paneMode));
}

void CViewChart::PrintChartReport(CDC* pDC, CPrintInfo* pInfo, int paneMode)
{
    if (CVamberDoc* doc = VamberDoc())
        doc->PrintReportPage(pDC, pInfo, ReportMode(paneMode));
}

void CViewChart::OnDestroy()
{
    // A window that never had its initial update has no section to store into.
    if (!m_strProfileSection.IsEmpty())
        SerializeSettings(FALSE);
    CBaseFlowView::OnDestroy();
}

BOOL CViewChart::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_backgroundColor);
    // TRUE tells Windows that the background is done, so no default erase follows.
    return TRUE;
}

// ------------------------------------------------------------------------------------------ model

void CViewChart::ReloadSettings()
{
    if (m_strProfileSection.IsEmpty())
        m_strProfileSection = CString(SettingsPrefix()) + GetRuntimeClass()->m_lpszClassName + "\\";
    // Loading overwrites the choices held in memory with the stored ones, and the lists derived
    // from the selection are then rebuilt before the repaint.
    SerializeSettings(TRUE);
    ParseParams();
    Invalidate();
}

void CViewChart::RefreshParams()
{
    ParseParams();
    Invalidate();
}

const char* CViewChart::SettingsPrefix() const { return ViewsSection; }

CString CViewChart::DefaultParams() const { return DefaultParamsBF; }

// The pane number is the report mode less one: CViewChart1 has mode 2 and asks for pane 1.
CString CViewChart::TestPaneDefaultParams(int pane) const
{
    const CString laboratory = LaboratoryChoice::ChartSelection(pane);
    // The qualified call is essential. The test panes override DefaultParams to call this
    // function, so a virtual call would recurse without end whenever the laboratory has no choice.
    return laboratory.IsEmpty() ? CViewChart::DefaultParams() : laboratory;
}

void CViewChart::SerializeSettings(BOOL bLoad)
{
    const char* section = m_strProfileSection;
    // Only the bits in CHS_STORED_MASK go through the profile. CHS_CONTEXTMENU (0x400) lies
    // outside 0x383F, so the merge after loading keeps it as the class set it, whatever was
    // stored.
    int style = int(m_dwStyle & CHS_STORED_MASK);
    SerialProfileInt(bLoad, section, "Style", style, style, INT_MIN, INT_MAX, true);
    if (bLoad)
        m_dwStyle = (m_dwStyle & ~CHS_STORED_MASK) | (DWORD(style) & CHS_STORED_MASK);

    CString params = m_pParamSet->GetSelectionString();
    SerialProfileStr(bLoad, section, "ParamsStr", params, DefaultParams(), MaxSelectionLength);
    if (bLoad)
        m_pParamSet->SetSelectionString(params);

    CString paramsX = m_pParamXSet->GetSelectionString();
    SerialProfileStr(bLoad, section, "ParamsXStr", paramsX, DefaultParamsX, MaxSelectionLength);
    if (bLoad) {
        m_pParamXSet->SetSelectionString(paramsX);
        // The position of the first '1' is the parameter's index. A string with none gives -1, and
        // the previous X parameter stays.
        if (const int first = paramsX.Find('1'); first >= 0)
            m_nParamX = first;
    }

    SerialProfileInt(bLoad, section, "ChartType", m_nChartType, CT_LINEAR, CT_LINEAR, CT_POINTS, false);
    // The profile routine works on an int, so the colour passes through a local and is cast back
    // afterwards. When storing, this leaves the member unchanged.
    int background = int(m_crBackground);
    SerialProfileInt(bLoad, section, "BackgroundColor", background, 0, 0, 1000000000, false);
    m_crBackground = COLORREF(background);
    SerialProfileInt(bLoad, section, "LightBkGnd", m_bLightBkGnd, 0, 0, 1, false);
}

// Rebuilds three members that must agree: entry j of m_drawnParams and entry j of m_curveNames
// describe the same curve, and the legend joins the names in that order. With indexes 3 and 7
// selected, the list becomes {3, 7} and the legend is the first name, four spaces and the second
// name.
void CViewChart::ParseParams()
{
    m_drawnParams.RemoveAll();
    m_curveNames.RemoveAll();
    m_strLegend.Empty();
    CByteArray flags;
    m_pParamSet->GetSelection(flags);
    for (int i = 0; i < flags.GetSize(); ++i) {
        if (!flags[i])
            continue;
        CString name = m_pParamSet->GetParamName(i);
        // Tested before the index is added, so the first curve is the one that gets no leading
        // spaces.
        if (!m_drawnParams.IsEmpty())
            name = "    " + name;
        m_drawnParams.Add(BYTE(i));
        m_curveNames.Add(name);
        m_strLegend += name;
    }
}

// With parameters 3, 5 and 8 selected and n = 2, only 5 remains. An n outside the number of
// selected curves clears the whole selection. Neither this method nor SetDrawnParams invalidates
// the window.
COnLineParamSet* CViewChart::KeepOnlyCurve(int n)
{
    auto* saved = new COnLineParamSet(*m_pParamSet);
    int counted = 0;
    for (int i = 0; i < m_pParamSet->GetCount(); ++i) {
        COnLineParam* param = m_pParamSet->GetParam(i);
        // The short circuit makes the counter advance on selected parameters only, so n counts
        // curves and not catalogue entries.
        if (param->IsSelected() && ++counted != n)
            param->SetSelected(0);
    }
    ParseParams();
    return saved;
}

// Ends what KeepOnlyCurve began. Only the selection flags are copied back, and pSaved must not be
// used after the call.
void CViewChart::SetDrawnParams(COnLineParamSet* pSaved)
{
    if (!pSaved)
        return;
    CByteArray flags;
    pSaved->GetSelection(flags);
    m_pParamSet->SetSelection(flags);
    delete pSaved;
    ParseParams();
}

// The previous width is returned so that a caller can put it back later.
int CViewChart::SetPenWidth(int width)
{
    const int previous = m_nPenWidth;
    m_nPenWidth = std::max(width, 1);
    return previous;
}

void CViewChart::SetPrintFontScale(int, int cy, int dpi)
{
    // About 49 dots of a kPrintDpi page (0.08 inch) of the chart's 2048 logical units, whatever
    // the box's size.
    if (cy > 0 && dpi > 0)
        m_nPrintFontHeight = int(100000.0 / cy * dpi / kPrintDpi);
}

void CViewChart::SetYZoom(double f)
{
    // A step that would leave the limits is dropped and not clamped, so the factor remains on the
    // last value reached.
    const double candidate = m_dYZoom * f;
    // The limits are the factors that ten steps reach, with room for the rounding of the steps.
    const double lowest = std::pow(ZoomStep, -ZoomSteps) * (1 - 1e-9);
    const double highest = std::pow(ZoomStep, ZoomSteps) * (1 + 1e-9);
    if (candidate >= lowest && candidate <= highest)
        m_dYZoom = candidate;
}

// Zooming in stops at the last width whose next step would fall under 10 s: 12 s becomes about
// 10.9 s, and the next step, to about 9.9 s, is refused. Zooming out has no upper limit here.
void CViewChart::ZoomTimeWindow(bool zoomIn)
{
    if (!zoomIn)
        m_dTimeWindow *= ZoomStep;
    else if (m_dTimeWindow / ZoomStep >= MinTimeWindow)
        m_dTimeWindow /= ZoomStep;
}

void CViewChart::SetTimeWindow(double seconds)
{
    m_dTimeWindow = seconds;
    Invalidate();
}

// --------------------------------------------------------------------------------------- commands

void CViewChart::OnChartLinear()
{
    m_nChartType = CT_LINEAR;
    Invalidate();
}

void CViewChart::OnChartPointing()
{
    m_nChartType = CT_POINTS;
    Invalidate();
}

void CViewChart::ToggleStyle(DWORD bit)
{
    m_dwStyle ^= bit;
    Invalidate();
}

void CViewChart::OnShowEvents() { ToggleStyle(CHS_EVENTS); }

void CViewChart::OnUpdateShowEvents(CCmdUI* pCmdUI) { pCmdUI->SetCheck((m_dwStyle & CHS_EVENTS) != 0); }

void CViewChart::OnParameters()
{
    // The dialog works on the chart's own selection set, so after OK the lists derived from it
    // have to be rebuilt before the repaint.
    CShowParamsDlg dialog(m_pParamSet.get(), AfxGetMainWnd());
    dialog.SetUse(CShowParamsDlg::Use::ChartCurves);
    if (dialog.DoModal() != IDOK)
        return;
    ParseParams();
    Invalidate();
}

void CViewChart::OnXAxisParameters()
{
    CShowParamsDlg dialog(m_pParamXSet.get(), AfxGetMainWnd());
    dialog.SetUse(CShowParamsDlg::Use::ChartXAxis);
    if (dialog.DoModal() != IDOK)
        return;
    // The first checked parameter; with none checked the axis stays.
    if (const int first = m_pParamXSet->GetSelectionString().Find('1'); first >= 0)
        m_nParamX = first;
    Invalidate();
}

// The window start is kept as a value of the X parameter, so a new parameter in scroll mode would
// leave it in the wrong units.
void CViewChart::OnUpdateXAxisParameters(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bScrollMode); }

void CViewChart::OnPredicts()
{
    m_dwStyle ^= CHS_PREDICTS;
    // The predicted lines widened the axes of the whole chart data: every axis gets its default
    // range back.
    if (!(m_dwStyle & CHS_PREDICTS))
        if (auto* doc = dynamic_cast<CDocTorviTest*>(GetDocument()))
            doc->RebuildChartData();
    Invalidate();
}

void CViewChart::OnUpdatePredicts(CCmdUI* pCmdUI) { pCmdUI->SetCheck((m_dwStyle & CHS_PREDICTS) != 0); }

void CViewChart::OnPrintChart()
{
    // The flag has to be set before OnFilePrint, because the printing callbacks that run inside
    // that call choose the report mode by it.
    m_bPrintThisChart = TRUE;
    OnFilePrint();
    // A print dialog that was cancelled ends no print job: the flag must not outlive the command.
    m_bPrintThisChart = FALSE;
}

void CViewChart::OnGrid() { ToggleStyle(CHS_GRID); }

void CViewChart::OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck((m_dwStyle & CHS_GRID) != 0); }

void CViewChart::OnShowThresholds() { ToggleStyle(CHS_THRESHOLDS); }

void CViewChart::OnUpdateShowThresholds(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck((m_dwStyle & CHS_THRESHOLDS) != 0);
    const CVamberDoc* doc = VamberDoc();
    const CPhaseData* phases = doc ? doc->m_pPhaseData : nullptr;
    // More than one projected or real phase is required, and complete results as well. Without a
    // document or phase data the item is disabled.
    const bool phased = phases && (phases->GetProjectedCount() > 1 || phases->GetRealCount() > 1);
    pCmdUI->Enable(StateHas(VS_RESULTS) && phased);
}

void CViewChart::OnBackgroundColour(UINT nID)
{
    for (const BackgroundColour& c : BackgroundColours)
        if (c.id == nID) {
            // Colour and lightness belong together and change as a pair, since both are stored in
            // the settings and read back separately.
            m_crBackground = c.colour;
            m_bLightBkGnd = c.light;
        }
    Invalidate();
}

void CViewChart::OnUpdateBackgroundColour(CCmdUI* pCmdUI)
{
    for (const BackgroundColour& c : BackgroundColours)
        if (c.id == pCmdUI->m_nID) {
            const bool current = c.colour == m_crBackground;
            pCmdUI->SetCheck(current);
            // The colour in use is checked and also disabled, so it cannot be chosen again.
            pCmdUI->Enable(!current);
        }
}

void CViewChart::OnZoomInY()
{
    // Zooming in makes the factor smaller: three steps from 1.0 give about 0.751.
    SetYZoom(1 / ZoomStep);
    Invalidate();
}

void CViewChart::OnZoomOutY()
{
    SetYZoom(ZoomStep);
    Invalidate();
}

void CViewChart::OnZoomInX()
{
    ZoomTimeWindow(true);
    Invalidate();
}

void CViewChart::OnZoomOutX()
{
    ZoomTimeWindow(false);
    Invalidate();
}

// StateHas demands every bit of the combined mask, so an open test without complete results leaves
// the zoom items disabled.
void CViewChart::OnUpdateZoom(CCmdUI* pCmdUI) { pCmdUI->Enable(StateHas(VS_TEST_OPEN | VS_RESULTS)); }

// The time window is drawn in scroll mode only: outside it the chart spans its whole axis.
void CViewChart::OnUpdateZoomX(CCmdUI* pCmdUI) { pCmdUI->Enable(StateHas(VS_TEST_OPEN | VS_RESULTS) && HasTimeWindow()); }

void CViewChart::OnRcpMode()
{
    if (auto* doc = dynamic_cast<CDocTorviTest*>(GetDocument()))
        doc->ToggleRcpMode();
}

void CViewChart::OnUpdateRcpMode(CCmdUI* pCmdUI)
{
    const auto* doc = dynamic_cast<const CDocTorviTest*>(GetDocument());
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(doc && doc->m_nRcpMode);
}

// Runs on a menu loaded afresh for each right click, so a removed item is gone from that popup
// only. An override replaces this step and has to remove the RCP item itself if it should not
// appear.
void CViewChart::TrimContextMenu(CMenu* pPopup) { pPopup->DeleteMenu(ID_CHART_RCP_MODE, MF_BYCOMMAND); }

void CViewChart::TrimChartMenu(CMenu* pPopup, std::initializer_list<UINT> ids)
{
    // Runs from the last item to the first because deleting by position shifts the items that
    // follow. The submenu is recognised by containing ID_CHART_LINEAR, not by its position or
    // text; GetMenuState returns -1 where that command is absent.
    for (int i = pPopup->GetMenuItemCount() - 1; i >= 0; --i) {
        CMenu* sub = pPopup->GetSubMenu(i);
        // "Charts Kind" is the submenu of the chart types.
        if (sub && sub->GetMenuState(ID_CHART_LINEAR, MF_BYCOMMAND) != UINT(-1))
            pPopup->DeleteMenu(UINT(i), MF_BYPOSITION);
    }
    for (UINT id : ids)
        pPopup->DeleteMenu(id, MF_BYCOMMAND);
}

// The point arrives in screen coordinates, which is what TrackPopupMenu expects, so no conversion
// is needed.
void CViewChart::OnContextMenu(CWnd*, CPoint point)
{
    if (!(m_dwStyle & CHS_CONTEXTMENU))
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_CHART_VIEW_CONTEXT))
        return;
    if (CMenu* popup = menu.GetSubMenu(0)) {
        TrimContextMenu(popup);
        // Owned by the main window, so the items' update and the chosen command go through the
        // command routing of the active view.
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
    }
    menu.DestroyMenu();
}

// --------------------------------------------------------------------------------------- overlay

void CViewChart::InvertOnScreen(const CRect& logical)
{
    // Without a window nothing is inverted and nothing is recorded, which keeps the overlay
    // consistent with the screen.
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    // Gives the client context the mapping used for painting, so the logical rectangle falls on
    // the same pixels as in a repaint.
    OnPrepareDC(&dc);
    InvertKept(&dc, logical);
}

// Inverting the same rectangle a second time restores the pixels, and Toggle drops it from the
// overlay in the same way. The two calls must stay paired: with only one of them, the next repaint
// would lose a visible mark or bring back a removed one.
void CViewChart::InvertKept(CDC* pDC, const CRect& logical)
{
    pDC->InvertRect(&logical);
    m_overlay.Toggle(logical);
}

// The region is in device units, so it goes through the overlay's own routine and not through the
// logical mapping. It should be removed under the same scaling with which it was added.
void CViewChart::InvertKept(CDC* pDC, const CRgn& device)
{
    CChartOverlay::InvertDeviceRegion(pDC, device.m_region);
    m_overlay.Toggle(device.m_region);
}

void CViewChart::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // The cursor hint is swallowed here because passing it to the base class would repaint the
    // whole chart at each cursor move.
    if (lHint != HINT_THRESHOLD_CURSOR)
        CBaseFlowView::OnUpdate(pSender, lHint, pHint);
}
