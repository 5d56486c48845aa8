// CDocCalib: the base of the calibration documents. A calibration runs in its modeless dialog: the
// document's window is kept out of sight, the document lives exactly as long as its dialog, and a
// calibration does not count as a test in the application's state. The dialog asks the document to
// start (32790), stop (32789) and save (214); the document runs the acquisition and tells the
// dialog when the measurement runs (204), when the result is ready (203) and when there are new
// readings (225, posted by the acquisition worker).
//
// A calibration stores nothing until the user saves a run that passed: the coefficients then go
// into the application's settings (one transaction) and into the measuring unit.
#pragma once

#include "documents/VamberDoc.h"

#include <memory>

class CDlgCalibrationBase;

class CDocCalib : public CVamberDoc {
    DECLARE_DYNAMIC(CDocCalib)
    DECLARE_MESSAGE_MAP()
public:
    ~CDocCalib() override;

    // Sets the new-document flag and the application's document-open flag only.
    BOOL OnNewDocument() override;
    // The frame is hidden: the calibration shows its dialog.
    void ArrangeViews() override { HideFrame(); }
    // Makes and shows the dialog; without one, message 20250 and the document closes.
    void OnNewTest() override;
    void OnMeasurementAborted(void* pArg) override;
    void StartMeasurement() override;
    void OnCloseDocument() override;

    virtual CDlgCalibrationBase* CreateCalibDialog() { return nullptr; }
    virtual void TakeCalibrationResults() {}
    // The coefficients into the measuring unit; FALSE (after a message) when the unit did not take
    // them.
    virtual BOOL StoreCalibration() { return TRUE; }

    CDlgCalibrationBase* GetCalibDialog() const { return m_pDialog.get(); }
    // A command of the unit with its parameter bytes.
    struct UnitCommand {
        BYTE command;
        BYTE params[4];
        int count;
    };
    // The calibration date as the unit takes it: year - 2000, month, day; and hour, minute, second.
    static UnitCommand DateCommand(const COleDateTime& date);
    static UnitCommand TimeCommand(BYTE command, const COleDateTime& date);

    // The latest run passed: Save stores it.
    BOOL IsValid() const { return m_bValid; }

protected:
    explicit CDocCalib(const char* testKindKey);

    void OnTestStart();
    virtual void OnTestStop();
    void OnSaveCalibration();
    void OnDialogClosed();
    void OnCloseCommand();
    void OnUpdateTestCommand(CCmdUI* pCmdUI);

    // A command to the dialog: sent (interface thread) or posted (any thread).
    void SendToDialog(UINT command);
    void PostToDialog(UINT command) const;
    // The unit's commands of a store, each after 50 ms and with a reply, on the opened driver,
    // which is closed again (and kept for another run). FALSE, after message 20253, on the first
    // that fails.
    BOOL SendToUnit(std::initializer_list<UnitCommand> commands);

    // The user closed the dialog while the start ran (in a zeroing dialog or a message): the start
    // ends at its next step, and the document goes once it has unwound.
    BOOL IsAbandoned() const { return m_bAbandoned; }

    std::atomic<BYTE> m_bValid{0};

private:
    BOOL m_bStarting = FALSE;
    BOOL m_bAbandoned = FALSE;
    std::unique_ptr<CDlgCalibrationBase> m_pDialog;
    HWND m_hDialog = nullptr; // for posting threads
};
