// The common body of the timed progress dialogs: a progress bar that fills over a fixed duration
// while the measuring unit works (zeroing, ventilation), ending with IDOK on the first 50 ms tick
// after the duration has passed, or with IDCANCEL when the user cancels.
#pragma once

#include "core/Types.h"
#include "ui/Dialog.h"

class CDlgTimed : public CDialog {
public:
    static constexpr UINT kTickMs = 50;

    int GetDuration() const { return m_nDuration; }
    // Before the modal run.
    void SetDuration(int duration) { m_nDuration = duration > 0 ? duration : 0; }
    int GetRemaining() const { return m_nRemaining; }

protected:
    // 'killOnDestroy': whether the timer also goes with the window (else only on the last tick).
    CDlgTimed(UINT templateId, int duration, CWnd* parent, UINT_PTR timerId, bool killOnDestroy);

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    int m_nDuration;
    int m_nRemaining = 0;
    DWORD m_dwStartTick = 0;
    UINT_PTR m_timerId;
    bool m_killOnDestroy;
};
