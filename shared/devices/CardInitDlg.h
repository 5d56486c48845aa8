// CCardInitDlg: the "Initialization" progress dialog that zeroes the measuring card in four timed
// steps (initialise, read the channels, zero the channels, zero the volume) and closes with OK
// when all went well. A failing step tells the user what failed and closes with Cancel.
#pragma once

#include "ui/Dialog.h"

class CCardInitDlg : public CDialog {
public:
    static constexpr UINT_PTR TimerId = 1;
    static constexpr UINT TimerPeriod = 50;
    static constexpr int StepCount = 4;
    // How long each step shows, in milliseconds.
    static constexpr DWORD StepDurations[StepCount] = {150, 150, 150, 500};

    explicit CCardInitDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Runs step 'step' on the card; FALSE when it failed.
    static BOOL RunStep(int step);
    void FailStep(int step);

    int m_nStep = 0;      // the next step to start
    DWORD m_start = 0;    // tick count when the dialog opened
    DWORD m_deadline = 0; // milliseconds after m_start at which the next step starts
    bool m_timerOn = false;
};
