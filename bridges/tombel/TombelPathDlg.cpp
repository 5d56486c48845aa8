/*
 * Lets the user type a folder or browse for one. The text goes from m_path into the field when the
 * dialog opens and comes back only in OnOK, so cancelling leaves m_path unchanged.
 */
#include "TombelPathDlg.h"

#include "resource.h"

#include "ResourceText.h"

#include "ui/ControlMessages.h"
#include "ui/FolderPickerDialog.h"
#include "ui/MessageLoop.h"

CTombelPathDlg::CTombelPathDlg(const CString& path, CWnd* parent) : CDialog(IDD_TOMBEL_PATH, parent), m_path(path) {}

BOOL CTombelPathDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_TOMBEL_PATH, m_path);
    return TRUE;
}

BOOL CTombelPathDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TOMBEL_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        OnBrowse();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CTombelPathDlg::OnBrowse()
{
    CString folder;
    GetDlgItemText(IDC_TOMBEL_PATH, folder);
    CFolderPickerDialog picker(folder, AfxGetMainWnd());
    picker.SetTitle(ResourceText(IDS_INSERT_FOLDER));
    // A cancelled picker leaves the typed text; a chosen folder is cut to MaxPath characters.
    if (picker.DoModal() == IDOK)
        SetDlgItemText(IDC_TOMBEL_PATH, picker.GetFolderPath().Left(MaxPath));
}

void CTombelPathDlg::OnOK()
{
    GetDlgItemText(IDC_TOMBEL_PATH, m_path);
    CDialog::OnOK();
}
