// CDlgProcedureBase: a modeless dialog through which the user runs a procedure of a document (a
// calibration): a Start/Stop button (IDOK), a Close button (IDCANCEL), a bold status line, and a
// system menu that cannot move or close the dialog while the procedure runs. It talks to its owner
// document by command numbers only.
#pragma once

#include "ui/Dialog.h"
#include "ui/Gdi.h"

class CCmdTarget;

class CDlgProcedureBase : public CDialog {
public:
    // Puts the text of string 'id', or 'text', into the status line.
    void SetStatus(UINT id);
    void SetStatus(const CString& text);
    CString GetStatus() const;

protected:
    CDlgProcedureBase(UINT templateId, CCmdTarget* owner, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnDestroy();

    // The system menu loses "Move", "Close" is greyed, the inputs are disabled, the focus taken.
    void OnProcedureStarted();
    // Stops the owner's procedure (32789), gives the system menu back (without the items a fixed
    // dialog has no use for) and enables the inputs.
    void OnProcedureStopped();
    // The concrete dialog's input fields follow 'enable'.
    virtual void EnableInputs(BOOL enable) = 0;
    // A command to the owner through its command routing.
    void SendToOwner(UINT command);

    CCmdTarget* m_pOwner;
    CFont m_boldFont;

    DECLARE_MESSAGE_MAP()
};
