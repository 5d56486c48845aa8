/*
 * Runs a rebreathing test as a small state machine shared by two threads. Menu commands on the
 * interface thread only request a step by setting m_nState; the worker's COStep carries the step
 * out and posts the end of a phase back as the same command a user would give. StartMeasurement
 * needs valid outputs and blood values before the worker and the base start, and StopAcquisition
 * undoes this in reverse, worker first. Closed phases collect in the full breath map, whose chosen
 * entry feeds ComputeCardiacOutput and then PrintCOReport. Breath data is shared under m_csShared,
 * which is released before a dialog opens.
 */
#include "documents/DocCOTest.h"

#include "measure/rows/BreathByBreathRows.h"

#include "../../resources/Vamber/resource.h"
#include "documents/COControlOutputs.h"
#include "documents/CardiacOutput.h"
#include "documents/ReportFonts.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/NoValue.h"
#include "patient/PatientData.h"
#include "documents/dialogs/DlgChooseRBPhase.h"
#include "documents/dialogs/DlgGasConcentration.h"
#include "documents/dialogs/DlgSetActualValues.h"
#include "application/InterfaceCall.h"
#include "application/VamberApp.h"
#include "utilities/Interface.h"
#include "documents/ChartPane.h"

#include "core/Clock.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/DocTemplate.h"
#include "ui/Gdi.h"
#include "ui/FrameWnd.h"
#include "ui/MDIChildWnd.h"
#include "ui/MessageBox.h"
#include "ui/Menu.h"
#include "ui/View.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_DYNCREATE(CDocCOTest, CDocBigTorviTest)

BEGIN_MESSAGE_MAP(CDocCOTest, CDocBigTorviTest)
    ON_COMMAND(ID_CO_PREPARE_GAS_MIXTURE, OnPrepareGasMixture)
    ON_UPDATE_COMMAND_UI(ID_CO_PREPARE_GAS_MIXTURE, OnUpdatePrepareGasMixture)
    ON_COMMAND(ID_CO_REBREATHING_PHASE, OnRebreathingPhase)
    ON_UPDATE_COMMAND_UI(ID_CO_REBREATHING_PHASE, OnUpdateRebreathingPhase)
END_MESSAGE_MAP()

namespace {

// The CO chart window's place and size when it is shown.
constexpr int kCOFrameX = 120, kCOFrameY = 120, kCOFrameWidth = 620, kCOFrameHeight = 320;

// The template of the CO chart windows: made once, kept for the program's life, never offered to
// the user (it is not the document manager's). Its view, the CO chart, lies in the views above the
// documents, so the template finds the class by its name, as the framework creates any object.
CMultiDocTemplate& COTemplate()
{
    static CMultiDocTemplate* tmpl = new CMultiDocTemplate(IDR_LUMTAR_TYPE, RUNTIME_CLASS(CDocCOTest),
                                                           RUNTIME_CLASS(CMDIChildWnd),
                                                           CRuntimeClass::FromName("CViewChartCO"));
    return *tmpl;
}

// The CO chart among the document's views, or null.
CChartPane* COChart(CView* view)
{
    // A null view gives a null cast, so callers may pass a view unchecked.
    auto* chart = dynamic_cast<CChartPane*>(view);
    return chart && chart->IsCardiacOutputChart() ? chart : nullptr;
}

// FCO2 (%) of working breath i.
double BreathCO2(const CBreathMap& map, int i)
{
    // The field holds a raw count, and GasStep turns it into percent. Callers hold m_csShared,
    // because the map can grow meanwhile.
    return map.GetSample(i)->GetField(CSample::CO2) * CSample::GasStep;
}

} // namespace

CDocCOTest::CDocCOTest() : CDocCOTest(g_apszTestKindKeys[TEST_KIND_CARDIAC_OUTPUT]) {}

// The thread object only stores its two callbacks here; StartMeasurement starts it. Both callbacks
// use this document, so the thread must end before the document's members go.
CDocCOTest::CDocCOTest(const char* testKindKey)
    : CDocBigTorviTest(testKindKey), m_pOutputs(std::make_unique<CCOControlOutputs>()),
      m_coThread([this] { return m_bRunning != 0; }, [this] { COStep(); }, kPassMs)
{
}

CDocCOTest::~CDocCOTest()
{
    // The worker's run condition is cleared before Stop, and both happen here because the
    // callbacks still read members that are destroyed after this body.
    m_bRunning = 0;
    m_coThread.Stop();
}

// ------------------------------------------------------------------------------------------ Frames

void CDocCOTest::OnInitialFrameUpdate(CFrameWnd* pFrame)
{
    CDocBigTorviTest::OnInitialFrameUpdate(pFrame);
    // Every cardiac-output window has its hidden CO chart from the start.
    if (!HasCOFrame())
        CreateCOFrame();
}

void CDocCOTest::CreateCOFrame()
{
    // Cleared first, so that a failed creation leaves HasCOFrame false and a later rebreathing
    // command tries again.
    m_pCOFrame = nullptr;
    CFrameWnd* frame = COTemplate().CreateNewFrame(this, nullptr);
    if (!frame) {
        MsgBox(IDS_CO_FRAME_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // FALSE keeps the new frame invisible while its view gets its initial update.
    COTemplate().InitialUpdateFrame(frame, this, FALSE);
    // The user can neither minimise, maximise nor close this window from its frame: the
    // rebreathing command alone shows and hides it during a test.
    frame->ModifyStyle(WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
    if (CMenu* menu = frame->GetSystemMenu(FALSE))
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    frame->SetWindowPos(nullptr, kCOFrameX, kCOFrameY, kCOFrameWidth, kCOFrameHeight, SWP_NOZORDER);
    frame->ShowWindow(SW_HIDE);
    m_pCOFrame = frame;
}

BOOL CDocCOTest::HasCOFrame() const
{
    return m_pCOFrame && ::IsWindow(m_pCOFrame->GetSafeHwnd());
}

void CDocCOTest::DestroyCOFrame()
{
    // May be called repeatedly, as both the stop and the closing of the frame come here; the
    // cleared pointer makes a second call do nothing.
    if (HasCOFrame())
        m_pCOFrame->DestroyWindow();
    m_pCOFrame = nullptr;
}

void CDocCOTest::OnFrameClose()
{
    DestroyCOFrame();
}

CView* CDocCOTest::GetMainView() const
{
    CView* main = nullptr;
    for (CView* view : GetViews())
        if (!COChart(view))
            main = view;
    return main;
}

void CDocCOTest::EnableViewFrames(bool chartsToo)
{
    // With chartsToo false the CO chart's frame keeps its present state. A view without a parent
    // frame is skipped.
    for (CView* view : GetViews())
        if (chartsToo || !COChart(view))
            if (CFrameWnd* frame = view->GetParentFrame())
                frame->EnableWindow(TRUE);
}

// ----------------------------------------------------------------------------------------- Outputs

BOOL CDocCOTest::OpenOutputs()
{
    CVamberApp& app = theApp();
    // Each entry refers to the member vector it fills, so parsing writes straight into the lists
    // that SwitchOutputs uses later.
    const struct {
        const char* setting;
        CString list;
        std::vector<int>& outputs;
    } lists[] = {
        {"Ctrl1 - CO2 Valve", app.m_strCOCtrlCO2Valve, m_co2ValveOutputs},
        {"Ctrl4 - Gas Sensor", app.m_strCOCtrlGasSensor, m_gasSensorOutputs},
    };
    // Both lists are parsed at each start, even with the outputs already open, so changed settings
    // take effect. The first bad entry is named to the user and ends the start.
    for (const auto& l : lists) {
        CString bad;
        if (!CCOControlOutputs::Parse(l.list, l.outputs, bad)) {
            CString text;
            text.Format(IDS_CO_OUTPUTS_INVALID, l.setting, bad.GetString());
            MsgBox(text, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    if (m_pOutputs->IsOpen())
        return TRUE;
    // The relay box shows the transport's error itself.
    return m_pOutputs->Open(app.m_nCOCtrlPort);
}

void CDocCOTest::SwitchOutputs(const std::vector<int>& outputs, bool on)
{
    m_pOutputs->Switch(outputs, on);
}

void CDocCOTest::OpenCO2Valve()
{
    SwitchOutputs(m_co2ValveOutputs, true);
    // Set after the switching, and atomic because the worker and the interface thread both switch
    // outputs.
    m_bCO2Valve = 1;
}

void CDocCOTest::CloseCO2Valve()
{
    SwitchOutputs(m_co2ValveOutputs, false);
    m_bCO2Valve = 0;
}

void CDocCOTest::SwitchOnGasSensor()
{
    SwitchOutputs(m_gasSensorOutputs, true);
    m_bGasSensor = 1;
}

void CDocCOTest::SwitchOffGasSensor()
{
    SwitchOutputs(m_gasSensorOutputs, false);
    m_bGasSensor = 0;
}

void CDocCOTest::SwitchOffAll()
{
    CloseCO2Valve();
    SwitchOffGasSensor();
}

void CDocCOTest::GetGasConcentrations(double& o2, double& co2)
{
    double o2Value = 0, co2Value = 0;
    {
        // Both values are copied under one lock so that they belong to the same packet; the
        // arithmetic needs no lock.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        o2Value = m_sample.GetField(CSample::O2);
        co2Value = m_sample.GetField(CSample::CO2);
    }
    // Only O2 is also scaled by the pressure ratio; CO2 takes its calibration coefficient alone.
    o2 = o2Value * CSample::GasStep * GetGasO2Coef() * GetPressureRatio();
    co2 = co2Value * CSample::GasStep * theApp().m_dGasCO2Coef;
}

// ------------------------------------------------------------------------------------- Start, stop

BOOL CDocCOTest::AskBloodValues()
{
    CDlgSetActualValues dialog(theApp().m_pMainWnd);
    // The modal dialog runs before the lock is taken. Held across it, the lock would block
    // whatever needs the breath data until the user answered.
    if (dialog.DoModal() != IDOK)
        return FALSE;
    double temperature = 0, pH = 0, hb = 0;
    dialog.GetValues(temperature, pH, hb);
    CSingleLock lock(&theApp().m_csShared, TRUE);
    m_pFullBreathMap->SetCOValues(temperature, pH, hb);
    return TRUE;
}

void CDocCOTest::StartMeasurement()
{
    m_bCO2Valve = 0;
    m_bGasSensor = 0;
    // -1 means that no phase has begun; CloseOpenPhase relies on it.
    m_nRBStart = -1;
    m_nRBEnd = -1;
    if (!OpenOutputs())
        return;
    if (!AskBloodValues())
        return;
    // Set before the thread starts, since the worker's run condition reads it and would otherwise
    // find the test already over.
    m_bRunning = 1;
    // PrepareAcquisition sets this again during the base start, which is how the check after that
    // call learns whether the start got through.
    m_bPrepared = false;
    if (!m_coThread.Start()) {
        MsgBox(IDS_AUXILIARY_THREAD_ERROR, MB_OK | MB_ICONEXCLAMATION);
        m_bRunning = 0;
        SwitchOffAll();
        return;
    }
    // The stability breaths before a phase need the end-tidal CO2, which only the unit's long
    // frames carry; the short frames of the big-ergometer set-up would leave the report empty.
    m_bLongFrames = 1;
    CDocBigTorviTest::StartMeasurement();
    // Whatever stopped the base start before the acquisition was prepared (the phase control, the
    // zeroing, the patient's data), the test does not run: the worker ends and all is off.
    if (!m_bPrepared) {
        m_bRunning = 0;
        m_coThread.Stop();
        SwitchOffAll();
    }
}

void CDocCOTest::PrepareAcquisition()
{
    // No breath is rejected for its gas values: rebreathing CO2 lies far outside the usual bounds.
    CBreathCriteria criteria = m_pBreathMap->GetCriteria();
    // NO_VALUE as both bounds leaves the gas without limits. The criteria are changed before the
    // base prepares the acquisition, so they hold from the first breath.
    criteria.o2 = {NO_VALUE, NO_VALUE};
    criteria.co2 = {NO_VALUE, NO_VALUE};
    m_pBreathMap->SetCriteria(criteria);
    CDocBigTorviTest::PrepareAcquisition();
    m_bPrepared = true;
}

void CDocCOTest::CloseOpenPhase()
{
    CSingleLock lock(&theApp().m_csShared, TRUE);
    if (m_nRBStart == -1)
        return;
    // The start is the newest breath at the time of the command, so the phase's own breaths begin
    // one later. With 41 breaths at the start and 53 at the end the pair is 40 and 52, and the
    // phase holds the 12 breaths 41 to 52.
    m_nRBEnd = m_pFullBreathMap->GetBreathCount() - 1;
    m_pFullBreathMap->m_rebreathingPhases.Add(COnLineRange{m_nRBStart, m_nRBEnd});
}

double CDocCOTest::GetPhaseEndCO2(int first, int last) const
{
    const CBreathMap& map = m_pFullBreathMap->GetWorkingMap();
    double sum = 0;
    int count = 0;
    // Walks back from the newest breath and stops before 'first', which precedes the phase. The
    // pair 40 and 52 averages breaths 52, 51, 50 and 49; the pair 40 and 42 has only 42 and 41. An
    // end beyond the map is cut to its last breath, and an empty phase gives 0. The caller holds
    // the shared lock.
    for (int i = std::min(last, map.GetSize() - 1); i > first && count < kPhaseEndBreaths; --i, ++count)
        sum += BreathCO2(map, i);
    return count > 0 ? sum / count : 0;
}

BOOL CDocCOTest::StopAcquisition()
{
    // The worker goes first, so that nothing switches or asks for a phase end behind the stop.
    m_coThread.RequestStop();
    // The worker waits for this dialog's result while filling. Ending it here lets the worker
    // return, so that Stop does not wait for an answer from the user.
    if (m_pFillingDialog)
        m_pFillingDialog->EndDialog(IDCANCEL);
    m_coThread.Stop();
    SwitchOffAll();
    // A phase cut off by the stop still counts, with the newest breath as its end, and can be
    // chosen below. The worker has ended, so the state no longer changes under this check.
    if (m_nState == ST_REBREATHING)
        CloseOpenPhase();
    DestroyCOFrame();
    for (CView* view : GetViews())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame())) {
            // The rebreathing command leaves the other frames disabled; without this the user
            // could not work in them after the test.
            frame->EnableWindow(TRUE);
            frame->MDIMaximize();
        }

    std::vector<double> trials;
    {
        // The means are collected under the lock and shown after it is released, so the dialog
        // does not hold up other users of the breath map.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        const auto& phases = m_pFullBreathMap->m_rebreathingPhases;
        for (int i = 0; i < phases.GetSize(); ++i)
            trials.push_back(GetPhaseEndCO2(phases[i].first, phases[i].last));
    }
    if (!trials.empty()) {
        CDlgChooseRBPhase dialog(theApp().m_pMainWnd);
        for (double fco2 : trials)
            dialog.AddTrial(fco2);
        if (dialog.DoModal() == IDOK) {
            CSingleLock lock(&theApp().m_csShared, TRUE);
            // The choice is an index into the list of phases. Cancel leaves the earlier value as
            // it was.
            m_pFullBreathMap->m_nRebreathingPhase = dialog.GetChosen();
        }
    } else {
        MsgBox(IDS_CO_NO_RB_PHASE, MB_OK | MB_ICONINFORMATION);
    }
    const BOOL stopped = CDocBigTorviTest::StopAcquisition();
    // Closed last, after SwitchOffAll has sent its commands through the open outputs.
    m_pOutputs->Close();
    return stopped;
}

BOOL CDocCOTest::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!CDocBigTorviTest::OnOpenDocument(lpszPathName))
        return FALSE;
    // The file keeps the phases but not the blood values: without them the values that need them
    // stay empty rather than computed from zeros.
    if (!m_pFullBreathMap->m_rebreathingPhases.IsEmpty() && AskBloodValues())
        ComputeCardiacOutput();
    return TRUE;
}

// ---------------------------------------------------------------------------------------- Commands

BOOL CDocCOTest::IsAcquisitionRunning() const
{
    return (theApp().m_nState & VS_ACQUISITION) != 0;
}

void CDocCOTest::OnTestStart()
{
    // Phases are breath indices of one run, so those of an earlier run are dropped before the base
    // starts the new one.
    m_nRBStart = -1;
    m_nRBEnd = -1;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_pFullBreathMap->m_rebreathingPhases.RemoveAll();
    }
    CDocBigTorviTest::OnTestStart();
}

void CDocCOTest::OnPrepareGasMixture()
{
    // Only a request: the worker finds it on its next pass, about 100 ms later at most when it is
    // idle, and switches the outputs there.
    m_nState = ST_PREPARE;
}

void CDocCOTest::OnUpdatePrepareGasMixture(CCmdUI* pCmdUI)
{
    // A derived test with another kind key inherits the command but finds it disabled.
    pCmdUI->Enable(CString(GetTestKindKey()) == g_apszTestKindKeys[TEST_KIND_CARDIAC_OUTPUT] &&
                   IsAcquisitionRunning());
    pCmdUI->SetCheck(m_nState == ST_FILLING);
}

void CDocCOTest::OnUpdateRebreathingPhase(CCmdUI* pCmdUI)
{
    int breaths = 0;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        breaths = m_pFullBreathMap->GetBreathCount();
    }
    // At least one breath is needed because the phase start is the breath count less one; with
    // none it would be -1, the mark for no phase.
    pCmdUI->Enable(CString(GetTestKindKey()) == g_apszTestKindKeys[TEST_KIND_CARDIAC_OUTPUT] &&
                   IsAcquisitionRunning() && breaths > 0);
    pCmdUI->SetCheck(m_nState == ST_REBREATHING);
}

void CDocCOTest::OnRebreathingPhase()
{
    // A phase end that the worker posted can arrive after the test stopped.
    if (!IsAcquisitionRunning() || m_coThread.IsStopping())
        return;
    // All frames are enabled while windows are shown, hidden and maximised; the loop at the end
    // disables those other than the chart's again.
    EnableViewFrames(true);
    for (CView* view : GetViews())
        if (CChartPane* chart = COChart(view))
            chart->RequestFullRedraw();
    CView* mainView = GetMainView();
    CFrameWnd* mainFrame = mainView ? mainView->GetParentFrame() : nullptr;
    if (!HasCOFrame()) {
        CreateCOFrame();
        if (auto* child = dynamic_cast<CMDIChildWnd*>(mainFrame))
            child->MDIMaximize();
    }
    if (m_nState == ST_REBREATHING) {
        // The state changes first, so that the worker's next pass no longer checks for a plateau
        // while the phase is being closed.
        m_nState = ST_READY;
        CloseOpenPhase();
        if (HasCOFrame())
            m_pCOFrame->ShowWindow(SW_HIDE);
        if (auto* child = dynamic_cast<CMDIChildWnd*>(mainFrame))
            child->MDIMaximize();
        SwitchOffGasSensor();
    } else {
        {
            CSingleLock lock(&theApp().m_csShared, TRUE);
            // The start must be stored before the state changes below, because the worker counts
            // the phase's breaths from it as soon as it sees the request.
            m_nRBStart = m_pFullBreathMap->GetBreathCount() - 1;
        }
        // Allows one new automatic end for this phase. It is cleared before the state lets the
        // worker run, or a request could be lost.
        m_bPhaseEndPosted = false;
        m_nState = ST_REBREATHE;
        if (HasCOFrame()) {
            m_pCOFrame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            m_pCOFrame->ShowWindow(SW_SHOW);
        }
        if (mainFrame) {
            CRect rect;
            mainFrame->GetWindowRect(&rect);
            mainFrame->SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOZORDER);
        }
        SwitchOnGasSensor();
    }
    // Both branches end here: only the chart's frame keeps taking input, until the next
    // rebreathing command or the stop.
    for (CView* view : GetViews())
        if (!COChart(view))
            if (CFrameWnd* frame = view->GetParentFrame())
                frame->EnableWindow(FALSE);
}

// ------------------------------------------------------------------------------------------ Worker

void CDocCOTest::COStep()
{
    // The two request states last a single pass. The filling step holds the worker until its
    // dialog closes, while the rebreathing step is repeated on each pass until the phase ends.
    switch (m_nState) {
    case ST_PREPARE:
        BeginFilling();
        break;
    case ST_FILLING:
        FillGasMixture();
        break;
    case ST_REBREATHE:
        BeginRebreathing();
        break;
    case ST_REBREATHING:
        CheckPlateau();
        break;
    default:
        break;
    }
}

void CDocCOTest::BeginFilling()
{
    OpenCO2Valve();
    SwitchOnGasSensor();
    m_nState = ST_FILLING;
}

int CDocCOTest::GetFillingSeconds()
{
    const CVamberApp& app = theApp();
    // The flow is per minute and is divided by 60 to give a flow per second. A volume of 10 at a
    // flow of 30 takes 10 / 0.5 = 20 s; fractions of a second are cut off.
    return int(app.m_dCOPrepareVolume / (app.m_dCOCO2Flow / 60.0));
}

void CDocCOTest::FillGasMixture()
{
    const int seconds = GetFillingSeconds();
    // The worker hands the dialog to the interface thread and continues with its result. The stop
    // is checked again there, because it may have begun while the call was waiting.
    const INT_PTR result = InterfaceCall::Run([this, seconds]() -> INT_PTR {
        if (m_coThread.IsStopping())
            return IDCANCEL;
        CDlgGasConcentration dialog(this, theApp().m_pMainWnd);
        CString text;
        text.Format(IDS_CO_FILLING, seconds);
        dialog.SetText(text);
        dialog.SetFillingTime(seconds * 1000);
        // Lets StopAcquisition end the dialog. Both run on the interface thread, so the pointer
        // needs no lock, and it is cleared before the dialog object goes.
        m_pFillingDialog = &dialog;
        const INT_PTR r = dialog.DoModal();
        m_pFillingDialog = nullptr;
        return r;
    });
    // Any result but OK, including the IDCANCEL of a stop, switches both outputs off here.
    if (result != IDOK) {
        CloseCO2Valve();
        SwitchOffGasSensor();
    }
    m_nState = ST_READY;
}

void CDocCOTest::BeginRebreathing()
{
    // Forgets the count of the previous phase, so that an equal count in this one is not taken for
    // a breath already checked.
    m_nBreathsSeen = 0;
    m_nState = ST_REBREATHING;
}

bool CDocCOTest::IsPlateau(double mean, double last, int unevenness)
{
    // With a mean of 8 and an unevenness of 5 the limits are 7.6 and 8.4: a last breath of 8.3 is
    // a plateau, 8.5 is not. A zero mean is refused, since a last breath of 0 would otherwise
    // pass.
    return mean != 0 && mean * (1 - unevenness / 100.0) <= last && last <= mean * (1 + unevenness / 100.0);
}

void CDocCOTest::CheckPlateau()
{
    const CVamberApp& app = theApp();
    const LONG s = m_nRBStart;
    int k = 0;
    bool plateau = false;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        const CBreathMap& map = m_pFullBreathMap->GetWorkingMap();
        const int n = map.GetSize();
        // k counts the breaths after the start. With s = 40 and n = 44 it is 3: breaths 41 and 42
        // give the mean (k - 1 = 2 of them) and 43 is compared with it. Passes without a new
        // breath skip the test.
        k = n - s - 1;
        if (k != m_nBreathsSeen && k >= kPlateauBreaths) {
            double sum = 0;
            for (int i = s + 1; i <= n - 2; ++i)
                sum += BreathCO2(map, i);
            plateau = IsPlateau(sum / (k - 1), BreathCO2(map, n - 1), app.m_nCORBMaxUnevenness);
        }
    }
    // The limit ends the phase without a plateau: with a maximum of 12, the 13th breath does. The
    // condition can hold on several passes before the posted command is handled.
    if (k > app.m_nCORBMaxBreaths || plateau)
        RequestPhaseEnd();
    m_nBreathsSeen = k;
}

void CDocCOTest::RequestPhaseEnd()
{
    // exchange returns the old value, so only the first request of a phase posts. Posting moves
    // the work to the interface thread, where the command changes windows.
    if (!m_bPhaseEndPosted.exchange(true))
        PostToDocument(ID_CO_REBREATHING_PHASE);
}

// ----------------------------------------------------------------------------------- Computation

void CDocCOTest::ComputeTestResults()
{
    // The patient rebreathes during an exercise test: its phases give the oxygen debt and the
    // energy of the summary and calorimetry pages as in any other.
    CDocBigTorviTest::ComputeTestResults();
    ComputeCardiacOutput();
}

void CDocCOTest::ComputeCardiacOutput()
{
    CSingleLock lock(&theApp().m_csShared, TRUE);
    CFullBreathMap& map = *m_pFullBreathMap;
    const auto& phases = map.m_rebreathingPhases;
    const LONG chosen = map.m_nRebreathingPhase;
    // Without a valid choice the results are left as they are.
    if (chosen < 0 || phases.IsEmpty() || chosen >= phases.GetSize())
        return;
    {
        // Each row the breath's own values: the mixed-venous CO2 is that of the phase's last
        // breaths, which the moving window would mix with the breaths before the phase.
        CBreathByBreathRows perBreath(map, CBreathByBreathRows::Always, kOwnBreath);
        // Phases count all breaths, rows only those the map still holds, and d is the difference.
        // With 500 breaths and 480 rows d is 20, so the phase 140 to 152 becomes rows 120 to 132.
        const int d = map.GetBreathCount() - int(map.GetSize());
        WORD pressure = 0;
        SHORT temperature = 0, height = 0;
        double weight = 0;
        map.GetConditions(pressure, temperature, weight, height);
        CCardiacOutput::Input in;
        // Rows outside the map read as 0, so the computation may look beyond either end.
        in.value = [&map](int r, int param) { return r >= 0 && r < map.GetSize() ? map.GetParamValue(r, param) : 0; };
        in.pressureMmHg = pressure;
        in.height = height;
        in.weight = weight;
        map.GetCOValues(in.temperature, in.pH, in.hb);
        in.firstRow = phases[chosen].first - d;
        in.lastRow = phases[chosen].last - d;
        // The end of the phase before the chosen one, or row 0 for the first, marks how far back
        // earlier breaths belong to this trial.
        in.previousRow = chosen > 0 ? phases[chosen - 1].last - d : 0;
        if (m_pPatient) {
            in.age = m_pPatient->GetAge();
            in.patientHeight = m_pPatient->m_nHeight;
            in.patientWeight = m_pPatient->m_dWeight;
        }
        CCardiacOutput co(in);
        co.Compute();
        // Copied out, because the computing object ends with this block.
        m_results.assign(co.GetResults().begin(), co.GetResults().end());
        m_predicted.assign(co.GetPredicted().begin(), co.GetPredicted().end());
    }
}

// ------------------------------------------------------------------------------------------ Report

void CDocCOTest::PrintCOReport(CDC* pDC, const CRect& page)
{
    constexpr int kLeft = 30, kLine = 20, kHeaderGap = 40;
    CReportFonts fonts;
    // A font that cannot be made ends the report before the device context is touched, so nothing
    // needs restoring.
    for (auto [height, weight] : {std::pair{15, FW_NORMAL}, {15, FW_BOLD}, {25, FW_BOLD}, {30, FW_BOLD}})
        if (!fonts.Add(height, weight))
            return;
    CFont &normal = fonts[0], &bold = fonts[1], &large = fonts[2], &title = fonts[3];
    const auto Text = &CReportFonts::Text;
    const auto ListItem = &CReportFonts::ListItem;
    CFont* previous = pDC->SelectObject(&title);
    const UINT previousAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(kLeft, page.top, Text(IDS_CO_REPORT_TITLE));
    const int y0 = page.top + kHeaderGap;
    const CFullBreathMap& map = *m_pFullBreathMap;
    // Each exit from here on calls this. The fonts are local, so the device context must have its
    // own font back before they are destroyed.
    const auto done = [&] {
        pDC->SetTextAlign(previousAlign);
        pDC->SelectObject(previous);
    };
    // The size check also covers results never computed, as after a cancelled blood-value dialog
    // on reopening.
    if (map.m_nRebreathingPhase < 0 || map.m_rebreathingPhases.IsEmpty() || m_results.size() != kReportRows) {
        pDC->TextOut(kLeft, y0, Text(IDS_CO_NO_RB_PHASE));
        return done();
    }
    if (m_results[0] == NO_VALUE) {
        pDC->SelectObject(&large);
        pDC->TextOut(kLeft, y0, Text(IDS_CO_NO_STABILITY_PHASE));
        return done();
    }

    CString headers[4];
    for (int i = 0; i < 4; ++i)
        headers[i] = ListItem(IDS_CO_REPORT_COLUMNS, i);
    CString labels[kReportRows];
    pDC->SelectObject(&bold);
    int w = 0;
    for (int r = 0; r < kReportRows; ++r) {
        labels[r] = Text(IDS_CO_ROW_FIRST + r);
        // The widest label is measured in bold, the font the labels are drawn in, so the first
        // number column clears them all.
        w = std::max(w, int(pDC->GetTextExtent(labels[r]).cx));
    }
    const int s = pDC->GetTextExtent(" ").cx;
    // These are right edges, as the numbers are drawn with TA_RIGHT. With a space 4 wide and
    // labels up to 200, x1 is 30 + 200 + 120 = 350; a first header 60 wide puts x2 at 350 + 68 +
    // 60 = 478.
    const int x1 = kLeft + w + 30 * s;
    const int x2 = x1 + 17 * s + pDC->GetTextExtent(headers[0]).cx;
    const int x3 = x2 + 17 * s + pDC->GetTextExtent(headers[1]).cx;
    const auto rowY = [y0](int r) { return y0 + kHeaderGap + kLine * r; };

    for (int r = 0; r < kReportRows; ++r)
        pDC->TextOut(kLeft, rowY(r), labels[r]);
    pDC->SelectObject(&large);
    pDC->TextOut(kLeft, y0, headers[0]);
    pDC->SelectObject(&bold);
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    pDC->TextOut(x1, y0, headers[1]);
    pDC->TextOut(x2, y0, headers[2]);
    pDC->TextOut(x3, y0, headers[3]);

    pDC->SelectObject(&normal);
    for (int r = 0; r < kReportRows; ++r) {
        const double result = m_results[size_t(r)], predicted = m_predicted[size_t(r)];
        const auto number = [](const char* format, auto value) {
            CString text;
            text.Format(format, value);
            return text;
        };
        // A value that could not be computed prints as a dash, never as the marker's digits.
        pDC->TextOut(x2, rowY(r), result == NO_VALUE ? CString("----") : number("%.1f", result));
        // A row without a prediction shows its result alone, with no percentage.
        if (predicted == NO_VALUE)
            continue;
        pDC->TextOut(x1, rowY(r), number("%.1f", predicted));
        // The percentage is cut, not rounded: 5.0 against 6.0 prints 83. A zero prediction is
        // skipped to avoid dividing by it.
        if (result != NO_VALUE && predicted != 0)
            pDC->TextOut(x3, rowY(r), number("%d", int(result / predicted * 100)));
    }

    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* previousPen = pDC->SelectObject(&pen);
    for (int r = 0; r < kReportRows; ++r) {
        pDC->MoveTo(kLeft, rowY(r) - 2);
        pDC->LineTo(page.right - kLeft, rowY(r) - 2);
    }
    // The pen is local too and must leave the device context before it is destroyed.
    pDC->SelectObject(previousPen);
    done();
}

void CDocCOTest::PrintCardiacOutputPage(CDC* pDC, CPrintInfo* pInfo) { PrintCOReport(pDC, pInfo->m_rectDraw); }
