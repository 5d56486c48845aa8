/*
 * Finds each control by its id through the dialog and applies one operation to it, doing nothing
 * for an id that has no control.
 */
#include "documents/dialogs/OptionControls.h"

#include "ui/SpinButtonCtrl.h"

namespace OptionControls {

void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        if (CWnd* control = dialog.GetDlgItem(id))
            control->EnableWindow(enable);
}

void Show(CWnd& dialog, std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (CWnd* control = dialog.GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void SetSpinRange(CWnd& dialog, int id, int lower, int upper)
{
    // The cast also gives null for a control of another class, so such an id is left alone.
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(id)))
        spin->SetRange32(lower, upper);
}

bool IsChecked(const CWnd& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }

} // namespace OptionControls
