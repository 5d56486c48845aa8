// CDlgCalibrationBase: a procedure dialog of a calibration: it adds the Save button (which asks the
// owner to store the calibration) and the running and stopped states. Only the owner's notices
// (204 running, 203 results ready) move the state; Start only asks the owner to start.
//
// Threads: everything here runs on the interface thread. The owner's acquisition worker reaches
// the dialog only through the thread-safe setters of the concrete dialogs and a posted 225.
#pragma once

#include "documents/dialogs/DlgProcedureBase.h"

class CDlgCalibrationBase : public CDlgProcedureBase {
public:
    enum State { STATE_IDLE = 0, STATE_RUNNING = 1, STATE_STOPPED = 3 };

    int GetState() const { return m_nState; }
    // The start button; the gas calibrations hold it while the unit settles.
    void EnableStart(BOOL enable);

protected:
    CDlgCalibrationBase(UINT templateId, CCmdTarget* owner, CWnd* parent);
    BOOL OnInitDialog() override;
    // Start/Stop.
    void OnOK() override;
    // Close and Esc: a running calibration stops; otherwise the dialog closes and takes its owner
    // with it.
    void OnCancel() override;

    virtual void OnRunning();
    virtual void OnResult();
    void OnSave();
    BOOL IsStartCaption() const;
    // The result text: "Calibration did correct..." with Save enabled and focused, or "Calibration
    // failed...".
    void ShowOutcome(bool accepted);

    int m_nState = STATE_IDLE;

    DECLARE_MESSAGE_MAP()

private:
    void SetStartCaption(bool start);
};
