/*
 * Wraps a modal folder picker; a cancelled pick leaves the stored folder as it was.
 */
#include "shell/options/DPDlg.h"

#include "core/WinStyles.h"
#include "ui/FolderPickerDialog.h"

BOOL CDPDlg::Show()
{
    CFolderPickerDialog picker(m_strFolder, m_pParent);
    picker.SetTitle(m_strCaption);
    if (picker.DoModal() != IDOK)
        return FALSE;
    m_strFolder = picker.GetFolderPath();
    return TRUE;
}
