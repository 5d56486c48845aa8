// CDlgErgometerControlling (dialog 157): the small modeless panel with which the user steers a
// driven ergometer during a test: control by the phase programme or by hand, load, slope and speed
// steps, stop and run, hold of a phase or of a ramp, jumps to the next or the last phase; it shows
// the set-points in force.
//
// Threads: the phase-control thread never touches the window. It reads the panel's state with
// GetState and IsPhaseControl, writes the set-points with SetActualValues and clears requests with
// ClearNextRequest/ClearLastRequest, all under the panel's lock, and posts command 1086 (refresh)
// or 1087 (destroy the window) for the interface thread to act on.
#pragma once

#include "core/Sync.h"
#include "ui/Dialog.h"

#include <atomic>

struct ErgometerPanelState {
    double load = 0;  // W
    double grade = 0; // %
    double speed = 0; // km/h
    int next = 0;     // "Next" pressed, not yet acted on
    int last = 0;     // "Last" pressed, not yet acted on
    int hold = 0;
    int holdRamp = 0;
    int stopped = 0;
};

class CDlgErgometerControlling : public CDialog {
public:
    enum { IDD = 157 };

    explicit CDlgErgometerControlling(CWnd* parent = nullptr);
    ~CDlgErgometerControlling() override;

    // Creates the modeless window (interface thread).
    BOOL CreatePanel(CWnd* owner);
    // The window exists; any thread.
    BOOL HasWindow() const { return m_hPanel.load() != nullptr; }
    HWND PanelHwnd() const { return m_hPanel.load(); }

    // ---- Any thread, under the panel's lock ----
    void GetState(double* load, double* grade, double* speed, int* next, int* last, int* hold, int* holdRamp,
                  int* stopped) const;
    ErgometerPanelState GetState() const;
    // Stores the set-points to show; in treadmill mode the load is computed from slope and speed.
    void SetActualValues(int load, double grade, double speed);
    void ClearNextRequest();
    void ClearLastRequest();
    // "Controling by phases" is checked.
    BOOL IsPhaseControl() const;
    // "Manually controling" is checked.
    BOOL IsManualControl() const;
    void SetLoadWay(int way);

    // ---- Interface thread ----
    // Enables the manual section (the step rows and "Stop"); in bicycle mode the speed row stays off.
    void EnableControls(BOOL on);
    // Enables "Hold" and "Hold Rmp"; "Next" and "Last" too unless a hold is in force.
    void EnablePhaseButtons(BOOL on);
    // The controls from the stored values (command 1086).
    void RefreshControls();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnClose(); }
    void OnClose();
    void OnDestroy();
    void OnPhaseControl();
    void OnManualControl();
    void OnStep(UINT id);
    void OnStop();
    void OnHold();
    void OnHoldRamp();
    void OnNext();
    void OnLast();
    void OnRefresh() { RefreshControls(); }
    void OnDestroyPanel() { DestroyWindow(); }
    void OnJumpToLast() {}

    DECLARE_MESSAGE_MAP()

private:
    void ShowHoldCaptions();
    void ShowStopCaption();
    void SetPhaseControl(BOOL phaseControl);

    mutable CCriticalSection m_lock;
    ErgometerPanelState m_state; // load kept whole, as the panel shows it
    int m_nLoadWay = 0;
    BOOL m_bPhaseControl = FALSE;
    BOOL m_bManualControl = FALSE;
    std::atomic<HWND> m_hPanel{nullptr};
};
