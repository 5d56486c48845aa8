// The main frame's end of the links to the ECG bridges (Quenor, Pelvar, Tombel), the heart-rate
// receiver program Ventra and the oximetry program: finding and starting them, what they are told
// at the start and end of a test, and what each code they send does.
//
// Every value that comes in is checked against what a person on an ergometer can produce before
// it reaches the test; a value outside is dropped, never clamped. Messages are taken only from the
// peer's process: the one we started, or one found running the peer's program from the maker's
// folder (a window class is anybody's to take), so that no other program can start, stop or feed a
// test. The peers we started or adopted are also the only other programs whose commands Vamber's
// windows take (CKnownPeers).
#include "shell/MainFrame.h"

#include "BridgeMessages.h"

#include "core/Clock.h"
#include "documents/DocTorviTest.h"
#include "ipc/Bus.h"
#include "ipc/PeerProgram.h"
#include "ipc/Process.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "application/VamberApp.h"
#include "framework/ServerApp.h"
#include "ui/MDIChildWnd.h"
#include "ui/MessageBox.h"

#include "../../resources/Vamber/resource.h"

#include <algorithm>
#include <iterator>

using namespace BridgeMessages;

namespace {

// The maker's folder, where the outside programs live.
constexpr const char* kKelmFolder = "C:\\KELM\\";

// Ranges of the values taken from outside programs.
constexpr int kMaxHeartRate = 250;     // 1/min, the oximetry program's own bound
constexpr int kMaxLoad = 2000;         // W
constexpr int kMaxSpeedKmh = 40;       // km/h
constexpr int kMinGradePercent = -30;  // %
constexpr int kMaxGradePercent = 40;   // %
constexpr int kMaxPressure = 300;      // mmHg
constexpr int kMaxSpO2 = 100;          // %
constexpr LPARAM kMinTombelEcg = -1000; // negative axes and amplitudes are real values

bool InRange(LPARAM value, LPARAM low, LPARAM high) { return value >= low && value <= high; }
WORD LowWord(LPARAM value) { return WORD(DWORD(value) & 0xFFFFu); }
WORD HighWord(LPARAM value) { return WORD(DWORD(value) >> 16); }

void PostCommand(CWnd* wnd, UINT id) { wnd->PostMessage(WM_COMMAND, id, 0); }

} // namespace

// ------------------------------------------------------------------------------- registration

void CMainFrame::RegisterBridgeMessages()
{
    UINT* numbers[] = {&s_nVentraMsg, &s_nTombelMsg, &s_nWelchMsg, &s_nSmartSoftMsg};
    static_assert(std::size(VamberRegistrationOrder) == std::size(numbers));
    for (size_t i = 0; i < std::size(numbers); ++i)
        *numbers[i] = RegisterWindowMessage(VamberRegistrationOrder[i]);
}

void CMainFrame::ResetImportedValues()
{
    if (CVamberApp* app = VamberGetApp())
        app->ResetEcgImport();
}

BOOL CMainFrame::FromPeerProgram(const char* program)
{
    const CString path = CString(kKelmFolder) + program;
    const std::string image = PeerProgram::ImageOf(CBus::SenderProcess());
    return !image.empty() && image == PeerProgram::Canonical(path);
}

// ------------------------------------------------------------------------------- links

HWND CMainFrame::FindOrStartPeer(const char* windowClass, const char* program, DWORD settleMs, CKnownPeer& peer)
{
    const CString path = CString(kKelmFolder) + program;
    HWND window = PeerProgram::FindWindowOf(windowClass, PeerProgram::Canonical(path), peer);
    if (!window) {
        // By absolute path, the argument as a list: no shell and no search of PATH.
        auto started = CProcess::Start(path, {CString("AutoClose")}, kKelmFolder, SW_SHOWMINIMIZED);
        if (!started)
            return nullptr;
        // Until its window is up, bounded: a program that never gets there is not reachable.
        started->WaitForInputIdle(settleMs);
        window = PeerProgram::FindWindowOf(windowClass, PeerProgram::Canonical(path), peer);
    }
    if (CVamberApp* app = VamberGetApp())
        app->m_knownPeers.Add(peer);
    return window;
}

BOOL CMainFrame::StartVentraLink()
{
    if (s_nVentraMsg == 0)
        return FALSE;
    m_hVentraWnd = FindOrStartPeer(VentraClass, "Ventra.exe", 100, m_ventra);
    if (!m_hVentraWnd) {
        AfxMessageBox(IDS_NO_HR_SENSOR, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    ::PostMessage(m_hVentraWnd, s_nVentraMsg, VENTRA_MAIN_WND, HandleLow16(GetSafeHwnd()));
    return TRUE;
}

BOOL CMainFrame::StartTombelLink()
{
    if (s_nTombelMsg == 0)
        return FALSE;
    m_hTombelWnd = FindOrStartPeer(TombelClass, "Tombel.exe", 1000, m_tombel);
    if (!m_hTombelWnd) {
        AfxMessageBox(IDS_NO_EKG_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Tombel builds its window before it listens; give it a moment.
    Sleep(100);
    ::PostMessage(m_hTombelWnd, s_nTombelMsg, TOMBEL_MAIN_WND, HandleLow16(GetSafeHwnd()));
    return TRUE;
}

void CMainFrame::SendTombelLeadSelection()
{
    CVamberApp* app = VamberGetApp();
    if (!app || !m_hTombelWnd)
        return;
    WORD words[TOMBEL_SLOT_COUNT];
    for (int i = 0; i < TOMBEL_SLOT_COUNT; ++i) {
        words[i] = 0xFFFF;
        if (i < app->m_baEcgSelected.GetSize()) {
            const int index = app->m_baEcgSelected[i];
            if (index < app->m_waEcgCodes.GetSize())
                words[i] = app->m_waEcgCodes[index];
        }
    }
    ::PostMessage(m_hTombelWnd, s_nTombelMsg, TOMBEL_START, HandleLow16(GetSafeHwnd()));
    Sleep(100);
    for (int i = 0; i < TOMBEL_SLOT_COUNT; ++i)
        ::PostMessage(m_hTombelWnd, s_nTombelMsg, TOMBEL_SLOT_0 + i, words[i]);
}

void CMainFrame::StopBridgeLinks()
{
    if (m_hVentraWnd)
        ::PostMessage(m_hVentraWnd, s_nVentraMsg, VENTRA_TEST_END, HandleLow16(GetSafeHwnd()));
    if (m_hTombelWnd)
        ::PostMessage(m_hTombelWnd, s_nTombelMsg, TOMBEL_MAIN_CLOSING, HandleLow16(GetSafeHwnd()));
}

// ------------------------------------------------------------------------------- entries

LRESULT CMainFrame::OnVentraMessage(WPARAM wParam, LPARAM lParam)
{
    return m_ventra.IsSender(CBus::SenderProcess()) ? OnVentra(wParam, lParam) : 0;
}

LRESULT CMainFrame::OnTombelMessage(WPARAM wParam, LPARAM lParam)
{
    return m_tombel.IsSender(CBus::SenderProcess()) ? OnTombelImport(wParam, lParam) : 0;
}

void CMainFrame::AdoptQuenor(std::unique_ptr<CProcess> quenor)
{
    m_pQuenor = std::move(quenor);
    if (CVamberApp* app = VamberGetApp())
        app->m_knownPeers.Add(CKnownPeer(m_pQuenor->GetProcessId(), PeerProgram::Canonical(CString(kKelmFolder) + "Quenor.exe")));
}

LRESULT CMainFrame::OnWelchMessage(WPARAM wParam, LPARAM lParam)
{
    // A Quenor we started is the only one heard, even when another program took its window class,
    // and it is heard to its last message: it posts the recording's stop and closes at once, so
    // its window is often gone by the time the stop is handled here. We hold its process, so its
    // id is not given to another program meanwhile.
    if (m_pQuenor)
        return CBus::SenderProcess() == m_pQuenor->GetProcessId() ? OnWelchImport(wParam, lParam) : 0;
    return FromPeerProgram("Quenor.exe") ? OnWelchImport(wParam, lParam) : 0;
}

LRESULT CMainFrame::OnSmartSoftMessage(WPARAM wParam, LPARAM lParam)
{
    return FromPeerProgram("Pelvar.exe") ? OnSmartSoftImport(wParam, lParam) : 0;
}

LRESULT CMainFrame::OnOximetryValuesMessage(WPARAM wParam, LPARAM lParam)
{
    // The oximetry program's window is the one its own process announced (OnOximetryState).
    CVamberApp* app = VamberGetApp();
    CServerApp* server = app ? app->m_pOximetryServer : nullptr;
    DWORD owner = 0;
    const pid_t sender = CBus::SenderProcess();
    return server && sender > 0 && GetWindowThreadProcessId(server->GetServerHwnd(), &owner) && pid_t(owner) == sender
               ? OnOximetryValues(wParam, lParam)
               : 0;
}

// ------------------------------------------------------------------------------- handlers

CDocTorviTest* CMainFrame::ActiveTestWithPhases()
{
    CMDIChildWnd* child = MDIGetActive();
    auto* doc = child ? dynamic_cast<CDocTorviTest*>(child->GetActiveDocument()) : nullptr;
    return doc && doc->m_pPhaseData ? doc : nullptr;
}

void CMainFrame::ShowStatusNow(const CString& text)
{
    if (CVamberApp* app = VamberGetApp()) {
        CSingleLock lock(&app->m_csShared, TRUE);
        app->m_strStatus = text;
    }
    OnShowStatusText();
}

LRESULT CMainFrame::OnVentra(WPARAM wParam, LPARAM lParam)
{
    if (wParam == VENTRA_HR && InRange(lParam, 0, kMaxHeartRate))
        if (CVamberApp* app = VamberGetApp())
            app->SetHeartRate(double(lParam));
    return 0;
}

LRESULT CMainFrame::OnTombelImport(WPARAM wParam, LPARAM lParam)
{
    CVamberApp* app = VamberGetApp();
    if (!app)
        return 0;
    if (wParam == TOMBEL_HR && InRange(lParam, 0, kMaxHeartRate)) {
        app->SetEcgImport(0, double(lParam));
        app->SetHeartRate(double(lParam));
    } else if (wParam >= ECG_IMPORT_FIRST_CODE && wParam <= ECG_IMPORT_LAST_CODE &&
               InRange(lParam, kMinTombelEcg, TOMBEL_VALUE_MAX)) {
        app->SetEcgImport(int(wParam) - (ECG_IMPORT_FIRST_CODE - 1), double(lParam));
    }
    return 0;
}

LRESULT CMainFrame::OnWelchImport(WPARAM wParam, LPARAM lParam)
{
    CVamberApp* app = VamberGetApp();
    CDocTorviTest* doc = ActiveTestWithPhases();
    if (!app || !doc)
        return 0;
    CBridgeStage& stage = m_welchStage;
    CFullBreathMap* map = doc->m_pFullBreathMap;
    const int mode = doc->m_pPhaseData->GetTreadmillWay();
    switch (wParam) {
    case WELCH_HR:
        if (!InRange(lParam, 0, kMaxHeartRate))
            break;
        app->SetHeartRate(double(lParam));
        if (const CString name = doc->m_pPhaseData->GetProgramName(); !name.IsEmpty())
            ShowStatusNow(name);
        break;
    case WELCH_LOAD:
        if (InRange(lParam, 0, kMaxLoad))
            stage.NextLoad(*doc, double(lParam));
        break;
    case WELCH_SPEED: // m/h
        if (InRange(lParam, 0, kMaxSpeedKmh * 1000))
            stage.m_dPendingSpeed = double(lParam);
        break;
    case WELCH_GRADE: { // 0.1 %
        if (!InRange(lParam, kMinGradePercent * 10, kMaxGradePercent * 10))
            break;
        const double speed = stage.m_dPendingSpeed;
        stage.NextTreadmill(*doc, speed, double(lParam),
                            app->CalcTreadmillLoad(stage.GradePercent(double(lParam)), stage.SpeedKmh(speed), mode));
        break;
    }
    case WELCH_REC_START:
        stage.StartRecording();
        PostCommand(this, ID_TEST_FIRST_PHASE);
        break;
    case WELCH_REC_STOP:
        stage.Stop(*doc, app->m_nLoadType == 0);
        app->m_bEcgTest = FALSE;
        PostCommand(this, ID_TEST_STOP);
        break;
    case WELCH_NAME_CHAR:
        // The text's bytes up to its terminating zero, kept to the length a bridge sends: what
        // comes beyond it is dropped, so that no sender can grow the text without end.
        if (InRange(lParam, 1, 255) && stage.m_strText.GetLength() < WELCH_TEXT_MAX)
            stage.m_strText += char(BYTE(lParam));
        break;
    case WELCH_MODE:
        if (lParam != 0 && lParam != 1)
            break;
        app->SetPeerLoadType(int(lParam));
        if (!map)
            break;
        if (lParam == 0) {
            const double grade = stage.GradePercent(stage.m_dGrade), speed = stage.SpeedKmh(stage.m_dSpeed);
            map->SetErgometerState(ErgometerLoad(app->CalcTreadmillLoad(grade, speed, mode)), speed, grade);
        } else {
            map->SetErgometerState(WORD(int(stage.m_dLoad)), 0.0, 0.0);
        }
        break;
    case WELCH_NAME_END:
        doc->m_pPhaseData->SetProgramName(stage.m_strText);
        ShowStatusNow(stage.m_strText);
        break;
    case WELCH_RESET:
        stage.Reset();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CMainFrame::OnSmartSoftImport(WPARAM wParam, LPARAM lParam)
{
    CVamberApp* app = VamberGetApp();
    CDocTorviTest* doc = ActiveTestWithPhases();
    // SMARTSOFT_PATIENT (the patient file is written) needs no test window, and does nothing here.
    if (!app || !doc)
        return 0;
    CBridgeStage& stage = m_smartSoftStage;
    CFullBreathMap* map = doc->m_pFullBreathMap;
    const WORD high = HighWord(lParam), low = LowWord(lParam);
    switch (wParam) {
    case SMARTSOFT_BP:
        if (map && low <= kMaxPressure && high <= kMaxPressure)
            map->SetManualValues(low, high, 0.0, 0.0, 0.0);
        break;
    case SMARTSOFT_STATE:
        if (lParam == 1) {
            app->SetPeerLoadType(1);
            stage.StartRecording();
            PostCommand(this, ID_TEST_FIRST_PHASE);
        } else if (lParam == 2) {
            stage.Stop(*doc, app->m_nLoadType == 0);
            PostCommand(this, ID_TEST_STOP);
        }
        break;
    case SMARTSOFT_HR_LOAD:
        if (high <= kMaxHeartRate)
            app->SetHeartRate(high);
        if (low <= kMaxLoad)
            stage.NextLoad(*doc, low);
        break;
    case SMARTSOFT_TREADMILL: {
        // The high word is the grade in %, the low word the speed in km/h, in every use.
        if (high > kMaxGradePercent || low > kMaxSpeedKmh)
            break;
        app->SetPeerLoadType(0);
        stage.NextTreadmill(*doc, low, high, app->CalcTreadmillLoad(high, low, doc->m_pPhaseData->GetTreadmillWay()));
        break;
    }
    default:
        break;
    }
    return 0;
}

LRESULT CMainFrame::OnOximetryValues(WPARAM wParam, LPARAM)
{
    CVamberApp* app = VamberGetApp();
    if (!app)
        return 0;
    const WORD spo2 = WORD(wParam & 0xFFFFu), heartRate = WORD((wParam >> 16) & 0xFFFFu);
    if (app->m_nReadSpO2 == 1 && spo2 <= kMaxSpO2)
        app->SetSpO2(spo2);
    if (app->m_nSourceHr == 3 && heartRate <= kMaxHeartRate)
        app->SetHeartRate(heartRate);
    return 0;
}

LRESULT CMainFrame::OnOximetryState(WPARAM wParam, LPARAM)
{
    // The window of the oximetry program that the test started; SetServerHwnd takes it only when
    // that program owns it.
    CVamberApp* app = VamberGetApp();
    if (app && app->m_pOximetryServer)
        app->m_pOximetryServer->SetServerHwnd(HandleFromValue(wParam));
    return 0;
}
