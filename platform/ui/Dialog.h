// CDialog: a window built from a DIALOGEX template of the resource chain. Its controls are made in
// the template's order (the tab order), sized in dialog units of the template's font. Modal
// (DoModal: the owner is disabled and a nested loop runs until EndDialog) or modeless
// (Create/DestroyWindow). Enter presses the default button, Esc is Cancel, Tab and Shift+Tab move
// between the controls that have WS_TABSTOP. Data exchange (DoDataExchange) runs in UpdateData.
//
// Tests answer modal dialogs through UiHooks::SetModalDialogHandler: the dialog is made and
// initialised, then the handler fills it and presses its buttons instead of a nested loop.
#pragma once

#include "core/ResourceTypes.h"
#include "core/WinStyles.h"
#include "ui/Wnd.h"

class CDataExchange;
class QEventLoop;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog; returns the EndDialog result, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    // Modeless: makes the dialog (shown when the template has WS_VISIBLE).
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal dialog with 'result' (its window goes when DoModal returns); hides a modeless one.
    void EndDialog(int result);

    // Controls → members with validation (TRUE), members → controls (FALSE). FALSE when a field
    // failed validation (its message was shown and it has the focus).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void NextDlgCtrl();
    void PrevDlgCtrl();
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    // DC_HASDEFID in the high word, the id in the low word.
    DWORD GetDefID() const;
    // Dialog units → pixels with the dialog font's average character size.
    void MapDialogRect(LPRECT rect) const;

    UINT GetTemplateId() const { return m_templateId; }
    // The template this dialog was made from (null for one without a template).
    const Resources::DialogTemplate* GetTemplate() const;
    // The control of the template entry with 'id' (null when the template has none).
    const Resources::DialogControl* GetTemplateControl(int id) const;

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The dialog's default handling: Cancel on WM_CLOSE, DM_GETDEFID/DM_SETDEFID, WM_NEXTDLGCTL.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
    virtual void OnOK();
    virtual void OnCancel();
    // Makes the window and its controls (owner or parent 'parent'); a dialog without a template
    // (a property sheet) makes its own.
    virtual BOOL CreateDialogWindow(CWnd* parent);
    // The window from a template: size, caption, font, then the controls.
    BOOL CreateFromTemplate(const Resources::DialogTemplate& tmpl, CWnd* parent);
    // Focus to the first control with WS_TABSTOP.
    void FocusFirstControl();
    // The size in pixels of a window made from 'tmpl' (its dialog units in its font).
    static CSize TemplatePixelSize(const Resources::DialogTemplate& tmpl);

    CWnd* m_pParentWnd = nullptr;
    UINT m_templateId = 0;
    UINT m_nIDHelp = 0;

    DECLARE_MESSAGE_MAP()

private:
    // The controls Tab visits, in tab order.
    std::vector<CWnd*> TabStops() const;
    void Step(int direction);
    void PressButton(int id);

    CSize m_baseUnits{8, 16};
    UINT m_defId = IDOK;
    bool m_modal = false;
    bool m_ended = false;
    INT_PTR m_nModalResult = -1;
    QEventLoop* m_loop = nullptr;
};
