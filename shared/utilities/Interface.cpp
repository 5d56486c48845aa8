/*
 * Wraps message boxes, list line removal and the text editor for callers. Both MsgBox forms end in
 * ShowBox, which decides on the beep and takes a null text as empty.
 */
#include "utilities/Interface.h"

#include "ui/ListBox.h"
#include "ui/MessageBox.h"
#include "utilities/EditTextDlg.h"

namespace {

int ShowBox(const char* text, UINT type, UINT helpId)
{
    // A box with an icon sounds its own beep as it appears; a plain one gets the simple beep here.
    if (!(type & MB_ICONMASK))
        MessageBeep(MB_OK);
    return AfxMessageBox(text ? text : "", type, helpId);
}

} // namespace

int MsgBox(UINT id, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(id);
    return ShowBox(text, type, helpId);
}

int MsgBox(const char* text, UINT type, UINT helpId) { return ShowBox(text, type, helpId); }

int DeleteListBoxCurSelString(CListBox* box)
{
    if (!box || !box->GetSafeHwnd())
        return -1;
    const int selected = box->GetCurSel();
    if (selected < 0)
        return -1;
    const int count = box->DeleteString(UINT(selected));
    if (count < 0)
        return -1;
    // The next line moves up into the freed index. Deleting index 2 of 3 leaves count 2, so index
    // 1 is selected; deleting index 0 keeps 0.
    if (count > 0)
        box->SetCurSel(selected < count ? selected : count - 1);
    return count;
}

int TolmarEditText(CString& text, const char* caption, const char* pasteText)
{
    CEditTextDlg dialog(text, caption, pasteText);
    // The caller's text stays untouched unless the dialog confirms a change.
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    text = dialog.GetText();
    return IDOK;
}
