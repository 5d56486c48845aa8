#include "shell/MainFrame.h"

#include "documents/CrashFile.h"
#include "documents/VamberDoc.h"
#include "measure/phases/PhaseData.h"
#include "patient/PatientData.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/MDIChildWnd.h"
#include "application/VamberApp.h"
#include "ui/WmMacros.h"
#include "views/ChildFrame.h"
#include "utilities/StringList.h"

#include "../../resources/Vamber/resource.h"

#include <iterator>
#include <vector>

UINT CMainFrame::s_nVentraMsg = 0;
UINT CMainFrame::s_nTombelMsg = 0;
UINT CMainFrame::s_nWelchMsg = 0;
UINT CMainFrame::s_nSmartSoftMsg = 0;

namespace {

// The oximetry program's packed readings: wParam (heart rate << 16) | SpO2.
constexpr UINT WM_OXIMETRY_VALUES = WM_USER + 256;
constexpr UINT WM_OXIMETRY_STATE = WM_USER + 257;
// The separator that joins the parts of the title, as in a test window's title.
constexpr const char* kTitleSeparator = CChildFrame::TitleSeparator;

// The common commands' pictures from the icon theme, by their freedesktop names. The program's
// own commands (the tests, thresholds, zeroing, the ergometer, blood pressure ...) keep the
// pictures of the tool bars' strips, drawn in the theme's style; so do these when the theme is
// missing.
void ShowThemeIcons(CToolBar& bar)
{
    bar.SetThemeIcons({
        {ID_FILE_OPEN, "document-open"},
        {ID_FILE_SAVE, "document-save"},
        {ID_FILE_PRINT_PREVIEW, "document-print-preview"},
        {ID_FILE_PRINT, "document-print"},
        {ID_EXPORT_TEXT, "text-x-generic"},
        {ID_TEST_START, "media-playback-start"},
        {ID_TEST_FIRST_PHASE, "media-skip-forward"},
        {ID_TEST_STOP, "media-playback-stop"},
        {ID_JUMP_TO_NEXT_PHASE, "go-next"},
        {ID_JUMP_TO_LAST_PHASE, "go-last"},
        {ID_AMBIENT_CONDITIONS, "weather-few-clouds"},
        {ID_FIELD_GET_TEST, "network-receive"},
        {ID_FIELD_DISCONNECT, "network-offline"},
        {ID_FIELD_CONNECT, "network-wired"},
        {ID_FIELD_CLEAR_MEMORY, "edit-clear"},
        {ID_APP_ABOUT, "help-browser"},
    });
}

// The status texts, then the state of the safety copies of the running tests.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CRASH_COPY};

// Every open test document.
std::vector<CVamberDoc*> OpenTests()
{
    std::vector<CVamberDoc*> tests;
    CDocManager* manager = AfxGetDocManager();
    for (POSITION pos = manager ? manager->GetFirstDocTemplatePosition() : nullptr; pos;) {
        CDocTemplate* tmpl = manager->GetNextDocTemplate(pos);
        for (POSITION docPos = tmpl->GetFirstDocPosition(); docPos;)
            if (auto* doc = dynamic_cast<CVamberDoc*>(tmpl->GetNextDoc(docPos)))
                tests.push_back(doc);
    }
    return tests;
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_ENDSESSION()
    ON_COMMAND(ID_NOTIFY_FRAME_UPDATED, UpdateTitle)
    ON_COMMAND(ID_NOTIFY_PATIENT_CHANGED, UpdateTitle)
    ON_COMMAND_RANGE(ID_SHOW_TOOLBAR_137, ID_SHOW_TOOLBAR_159, OnShowTestToolBar)
    ON_COMMAND(ID_NOTIFY_NO_TEST, OnNothing)
    ON_COMMAND(ID_NOTIFY_DOC_CLOSED, OnDocClosed)
    ON_COMMAND(ID_NOTIFY_ACQ_STARTED, OnAcquisitionStarted)
    ON_COMMAND(ID_NOTIFY_ACQ_STOPPED, OnAcquisitionStopped)
    ON_MESSAGE(WM_OXIMETRY_VALUES, OnOximetryValuesMessage)
    ON_MESSAGE(WM_OXIMETRY_STATE, OnOximetryState)
    ON_COMMAND(ID_NOTIFY_STATUS_TEXT, OnShowStatusText)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CRASH_COPY, OnUpdateCrashCopyIndicator)
    ON_REGISTERED_MESSAGE(s_nVentraMsg, OnVentraMessage)
    ON_REGISTERED_MESSAGE(s_nTombelMsg, OnTombelMessage)
    ON_REGISTERED_MESSAGE(s_nWelchMsg, OnWelchMessage)
    ON_REGISTERED_MESSAGE(s_nSmartSoftMsg, OnSmartSoftMessage)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    ResetImportedValues();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The frame writes its title itself (UpdateTitle).
    cs.style &= ~FWS_ADDTOTITLE;
    return CMDIFrameWnd::PreCreateWindow(cs);
}

BOOL CMainFrame::CreateToolBar(CToolBar& bar, UINT nIDResource, UINT nID, DWORD extraStyle)
{
    if (!bar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | extraStyle, CRect(0, 0, 0, 0), nID) ||
        !bar.LoadToolBar(nIDResource))
        return FALSE;
    ShowThemeIcons(bar);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    RegisterBridgeMessages();

    // The Debian icon theme whose style the program's own pictures follow (scripts/setup installs it).
    CToolBar::SetIconTheme("Tango");
    const DWORD testBarStyle = CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!CreateToolBar(m_wndToolBar, IDR_MAINFRAME, AFX_IDW_TOOLBAR, 0) ||
        !CreateToolBar(m_wndToolBarLaboratory, IDR_TOOLBAR_LABORATORY, AFX_IDW_TOOLBAR_LABORATORY, testBarStyle) ||
        !CreateToolBar(m_wndToolBarField, IDR_TOOLBAR_FIELD, AFX_IDW_TOOLBAR_FIELD, testBarStyle) ||
        !CreateToolBar(m_wndToolBarBigErgometer, IDR_TOOLBAR_BIG_ERGOMETER, AFX_IDW_TOOLBAR_BIG_ERGOMETER, testBarStyle))
        return -1;

    if (!m_wndReBar.Create(this, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                           AFX_IDW_REBAR))
        return -1;
    for (CToolBar* bar : {&m_wndToolBar, &m_wndToolBarLaboratory, &m_wndToolBarField, &m_wndToolBarBigErgometer})
        if (!m_wndReBar.AddBar(bar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
            return -1;

    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, std::size(kIndicators)))
        return -1;
    // Nothing to say about safety copies until a test has one (OnUpdateCrashCopyIndicator).
    m_wndStatusBar.SetPaneText(1, "");

    // The status texts in bold: a copy of the bar's font with weight 700; without a font the bar
    // keeps its own.
    LOGFONT lf{};
    CFont* barFont = m_wndStatusBar.GetFont();
    CFont guiFont;
    if (!barFont && guiFont.CreateStockObject(DEFAULT_GUI_FONT))
        barFont = &guiFont;
    if (barFont && barFont->GetLogFont(&lf)) {
        lf.lfWeight = FW_BOLD;
        if (m_fontBold.CreateFontIndirect(&lf))
            m_wndStatusBar.SetFont(&m_fontBold);
    }

    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    UpdateTitle();
    for (CToolBar* bar : {&m_wndToolBarLaboratory, &m_wndToolBarField, &m_wndToolBarBigErgometer})
        ShowControlBar(bar, FALSE, FALSE);
    return 0;
}

CToolBar& CMainFrame::GetToolBar(UINT nIDResource)
{
    switch (nIDResource) {
    case IDR_TOOLBAR_LABORATORY: return m_wndToolBarLaboratory;
    case IDR_TOOLBAR_FIELD: return m_wndToolBarField;
    case IDR_TOOLBAR_BIG_ERGOMETER: return m_wndToolBarBigErgometer;
    default: return m_wndToolBar;
    }
}

// ------------------------------------------------------------------------------- title

CString CMainFrame::ActiveTestTitle()
{
    CMDIChildWnd* child = MDIGetActive();
    auto* doc = child ? dynamic_cast<CVamberDoc*>(child->GetActiveDocument()) : nullptr;
    if (!doc || !doc->m_pPhaseData || doc->m_pPhaseData->GetProgramName().IsEmpty())
        return CString();
    return doc->GetPatientTitle() + kTitleSeparator + doc->m_pPhaseData->GetProgramName();
}

void CMainFrame::UpdateTitle()
{
    CString title;
    title.LoadString(IDR_MAINFRAME);
    CString name = ActiveTestTitle();
    if (name.IsEmpty())
        if (CVamberApp* app = VamberGetApp(); app && app->m_pPatient)
            name = app->m_pPatient->GetName();
    if (!name.IsEmpty())
        title += kTitleSeparator + name;
    SetWindowText(title);
}

// ------------------------------------------------------------------------------- tool bars

void CMainFrame::OnShowTestToolBar(UINT nID)
{
    CToolBar& bar = nID == ID_SHOW_TOOLBAR_137   ? m_wndToolBarLaboratory
                    : nID == ID_SHOW_TOOLBAR_138 ? m_wndToolBarField
                                                 : m_wndToolBarBigErgometer;
    ShowControlBar(&bar, TRUE, FALSE);
    ShowControlBar(&m_wndToolBar, FALSE, FALSE);
}

void CMainFrame::OnDocClosed()
{
    for (CToolBar* bar : {&m_wndToolBarLaboratory, &m_wndToolBarField, &m_wndToolBarBigErgometer})
        ShowControlBar(bar, FALSE, FALSE);
    ShowControlBar(&m_wndToolBar, TRUE, FALSE);
    UpdateTitle();
}

// ------------------------------------------------------------------------------- status

void CMainFrame::OnShowStatusText()
{
    // Workers write the text; it is read under the same lock.
    CString text;
    if (CVamberApp* app = VamberGetApp()) {
        CSingleLock lock(&app->m_csShared, TRUE);
        text = app->m_strStatus;
    }
    m_wndStatusBar.SetPaneText(0, text, TRUE);
}

// ------------------------------------------------------------------------------- locking

void CMainFrame::LockFrame()
{
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        // Maximize and Minimize are asked for twice, as the system may list them twice.
        for (UINT command : {SC_MOVE, SC_SIZE, SC_MAXIMIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE})
            menu->DeleteMenu(command, MF_BYCOMMAND);
        while (menu->GetMenuItemCount() > 0 && menu->GetMenuItemID(0) == 0)
            menu->DeleteMenu(0, MF_BYPOSITION);
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    ModifyStyle(WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    m_bLocked = TRUE;
}

void CMainFrame::UnlockFrame()
{
    GetSystemMenu(TRUE);
    ModifyStyle(0, WS_MINIMIZEBOX | WS_MAXIMIZEBOX, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    m_bLocked = FALSE;
}

void CMainFrame::OnClose()
{
    // The grey Close keeps the user from closing; a WM_CLOSE from elsewhere (Exit, another
    // program, the window manager) would end the acquisition's program just the same.
    if (m_bLocked)
        return;
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnEndSession(BOOL bEnding)
{
    if (!bEnding)
        return;
    // Nobody can be asked to stop a test or to save one, and the program ends right after: a
    // running test ends as its stop ends it, and every test not yet in its file goes to a crash
    // copy of its own, which the next start offers back.
    const std::vector<CVamberDoc*> tests = OpenTests();
    for (CVamberDoc* doc : tests) {
        const BOOL ran = doc->EndRunningTest();
        if (ran || doc->IsModified())
            doc->KeepCrashCopy();
    }
}

void CMainFrame::OnUpdateCrashCopyIndicator(CCmdUI* pCmdUI)
{
    // A copy that fails is shown until it is written again; one written again after failing says
    // so while its test runs. Nothing otherwise.
    bool failing = false, resumed = false;
    for (CVamberDoc* doc : OpenTests())
        if (CCrashFile* copy = doc->GetCrashFile(); copy && copy->IsOpen()) {
            failing = failing || copy->IsFailing();
            resumed = resumed || copy->GetFailureCount() > 0;
        }
    if (failing)
        pCmdUI->SetText(LoadStringA(ID_INDICATOR_CRASH_COPY));
    else if (resumed)
        pCmdUI->SetText(LoadStringA(IDS_CRASH_COPY_RESUMED_STATUS));
    else
        pCmdUI->Enable(FALSE);
}

