// CMainFrame: Vamber's main window. Four tool bars in a rebar (the main one while no test window is
// open, one of the three test tool bars while its test is open), a one-pane status bar in bold,
// a title written from the active test and the current patient, a system menu locked while a test
// is acquired, and the entry points of the bridge programs' registered messages and of the
// oximetry program's messages.
//
// The documents, the phase threads and the application talk to the frame only by the private
// command numbers of resource.h (ID_SHOW_TOOLBAR_*, ID_NOTIFY_*), posted or sent to the window;
// what the frame does not handle travels the usual command route to the active document.
#pragma once

#include "documents/BridgeLinks.h"
#include "shell/BridgeStage.h"
#include "ipc/PeerProgram.h"
#include "ipc/Process.h"
#include "ui/Gdi.h"
#include "ui/MDIFrameWnd.h"
#include "ui/ReBar.h"
#include "ui/StatusBar.h"
#include "ui/ToolBar.h"

#include <memory>

class CMainFrame : public CMDIFrameWnd, public CBridgeLinks {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();

    // "Garrow", then ",   " and the name of the active test window (its patient title and its
    // phase programme's name, when the programme has a name) or else of the current patient.
    void UpdateTitle();
    // While a test is acquired: the system menu keeps only a grey Close, the window loses its
    // minimize and maximize boxes, and closing is refused however it is asked for.
    void LockFrame();
    void UnlockFrame();
    BOOL IsLocked() const { return m_bLocked; }

    // The registered messages of the bridge programs, in this order: "Zolk_Ventra",
    // "Zolk_Tombel_Import", "Zolk_Welch_Import", "Zolk_SmartSoft_Import".
    static void RegisterBridgeMessages();
    // CloseQuenor and IsQuenorRunning come with CBridgeLinks.
    // The Quenor bridge this program started for a test with ECG: from now on Quenor's messages
    // are taken only from that process.
    void AdoptQuenor(std::unique_ptr<CProcess> quenor);
    // The imported ECG values of the application back to 0.
    static void ResetImportedValues();

    // Find the heart-rate receiver program (or the Tombel bridge), starting it from the maker's
    // folder when it does not run, and give it our window (code 1); message 36115 (36116) and FALSE
    // when it cannot be reached.
    BOOL StartVentraLink() override;
    BOOL StartTombelLink() override;
    // Tombel's start (code 5) and, 100 ms later, the eight slot words (16..23) from the selected
    // ECG parameters; 0xFFFF in the slots beyond the selection.
    void SendTombelLeadSelection() override;
    // The end of the test to the linked programs (Ventra code 5, Tombel code 7).
    void StopBridgeLinks() override;

    // What each code of the bridge and oximetry messages does (wParam a code, lParam a value); each
    // returns 0. The messages themselves arrive through the checks of the On...Message entries;
    // the program calls OnWelchImport directly with WELCH_RESET and WELCH_REC_STOP.
    LRESULT OnVentra(WPARAM wParam, LPARAM lParam);
    LRESULT OnTombelImport(WPARAM wParam, LPARAM lParam);
    LRESULT OnWelchImport(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSmartSoftImport(WPARAM wParam, LPARAM lParam);
    LRESULT OnOximetryValues(WPARAM wParam, LPARAM lParam);
    LRESULT OnOximetryState(WPARAM wParam, LPARAM lParam);

    CToolBar& GetToolBar(UINT nIDResource);
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CReBar& GetReBar() { return m_wndReBar; }

    static UINT s_nVentraMsg, s_nTombelMsg, s_nWelchMsg, s_nSmartSoftMsg;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    // The end of the session (WM_ENDSESSION): a running test is stopped and every test not yet in
    // its file is kept in the crash copy, without asking anybody.
    void OnEndSession(BOOL bEnding);
    // Commands 180-182: one test tool bar instead of the main one.
    void OnShowTestToolBar(UINT nID);
    // Command 202: the main tool bar back and the title renewed.
    void OnDocClosed();
    void OnNothing() {}
    void OnAcquisitionStarted() { LockFrame(); }
    void OnAcquisitionStopped() { UnlockFrame(); }
    // Command 226: the application's status text in the status pane.
    void OnShowStatusText();
    // The status bar's second pane: the state of the running tests' safety copies.
    void OnUpdateCrashCopyIndicator(CCmdUI* pCmdUI);
    // The registered and oximetry messages as they arrive: taken only from the process of the peer
    // program that we found or started, everything else dropped.
    LRESULT OnVentraMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTombelMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnWelchMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSmartSoftMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnOximetryValuesMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateToolBar(CToolBar& bar, UINT nIDResource, UINT nID, DWORD extraStyle);
    // The window text of the active test window, or empty when there is none or its programme
    // has no name.
    CString ActiveTestTitle();
    // The active test window's exercise test when it has phase data, else null.
    class CDocTorviTest* ActiveTestWithPhases();
    // The message being delivered comes from a process that runs 'program' of the maker's folder.
    static BOOL FromPeerProgram(const char* program);
    // Finds the window of 'windowClass' whose process runs 'program' of the maker's folder, starting
    // the program with "AutoClose" when there is none (waiting up to 'settleMs' for it to be
    // ready); its process in 'peer', which becomes a known peer of the application. Null when
    // unreachable.
    HWND FindOrStartPeer(const char* windowClass, const char* program, DWORD settleMs, CKnownPeer& peer);
    // Status text 'text' shown at once.
    void ShowStatusNow(const CString& text);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CToolBar m_wndToolBarLaboratory;
    CToolBar m_wndToolBarField;
    CToolBar m_wndToolBarBigErgometer;
    CReBar m_wndReBar;
    CFont m_fontBold;
    HWND m_hVentraWnd = nullptr;
    HWND m_hTombelWnd = nullptr;
    CKnownPeer m_ventra; // the processes behind the two windows, whose messages alone are taken
    CKnownPeer m_tombel;
    std::unique_ptr<CProcess> m_pQuenor; // the Quenor we started; null when we found one running
    BOOL m_bLocked = FALSE;
    CBridgeStage m_welchStage{0.001, 0.1}; // Quenor's stages: speed in m/h, grade in 0.1 %
    CBridgeStage m_smartSoftStage{1.0, 1.0}; // Pelvar's stages: km/h and % as they come
};
