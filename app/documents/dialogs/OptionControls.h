// Small operations on a dialog's controls by id, shared by the option pages and dialogs.
#pragma once

#include "ui/Wnd.h"

#include <initializer_list>

namespace OptionControls {

// Enables or disables each control; ids without a control are skipped.
void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable);
// Shows or hides each control.
void Show(CWnd& dialog, std::initializer_list<int> ids, bool show);
// The whole-number range of an up-down control.
void SetSpinRange(CWnd& dialog, int id, int lower, int upper);
bool IsChecked(const CWnd& dialog, int id);

} // namespace OptionControls
