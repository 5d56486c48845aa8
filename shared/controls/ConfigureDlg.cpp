/*
 * Loads a configuration text into the check list, lets the buttons and the list's notifications
 * change it there, and reads it back on OK. Until then m_strConfig keeps the text the dialog was
 * opened with, which OK compares against. Each handler also adjusts the buttons that its change
 * affects.
 */
#include "controls/ConfigureDlg.h"

#include "../../resources/Tolmar/resource.h"
#include "ui/WaitCursor.h"

BEGIN_MESSAGE_MAP(CConfigureDlg, CDialog)
ON_COMMAND(IDC_CHECK_ALL, OnAll)
ON_COMMAND(IDC_CHECK_NONE, OnNone)
ON_COMMAND(IDC_CONFIG_SORT, OnSort)
ON_COMMAND(IDC_CONFIG_RESET, OnReset)
ON_CONTROL(CCheckDragListBox::NotifyCheckChanged, IDC_CHECK_LIST, OnListCheck)
ON_CONTROL(CCheckDragListBox::NotifyDropped, IDC_CHECK_LIST, OnListDrop)
END_MESSAGE_MAP()

CConfigureDlg::CConfigureDlg(const CString& config, const CString& defaultConfig, int flags, const CString& caption)
    : CDialog(IDD_TOLMAR_CONFIGURE), m_strConfig(config), m_strDefault(defaultConfig), m_strCaption(caption),
      m_nFlags(flags)
{
}

BOOL CConfigureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    // The list must exist before SetData and the button updates use it; without it the dialog ends
    // as cancelled.
    if (!m_list.CreateFromTemplate(this, IDC_CHECK_LIST)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_list.SetCanDrag(m_nFlags & AllowDrag);
    m_list.SetData(m_strConfig);
    if (CWnd* sort = GetDlgItem(IDC_CONFIG_SORT))
        sort->ShowWindow((m_nFlags & ShowSort) ? SW_SHOW : SW_HIDE);
    if (CWnd* reset = GetDlgItem(IDC_CONFIG_RESET))
        reset->ShowWindow((m_nFlags & ShowReset) && !m_strDefault.IsEmpty() ? SW_SHOW : SW_HIDE);
    UpdateCheckButtons();
    m_list.SetFocus();
    return FALSE; // the focus is on the list
}

void CConfigureDlg::EnableButton(int id, bool enable)
{
    CWnd* button = GetDlgItem(id);
    if (!button)
        return;
    // The focus has to move before the button is disabled, since a disabled window gets no
    // keyboard input.
    if (!enable && GetFocus() == button)
        GotoDlgCtrl(GetDlgItem(IDOK));
    button->EnableWindow(enable);
}

void CConfigureDlg::UpdateCheckButtons()
{
    // A partly checked list enables both buttons; a fully checked one leaves only the second
    // enabled.
    EnableButton(IDC_CHECK_ALL, m_list.IsAnyUnchecked() != 0);
    EnableButton(IDC_CHECK_NONE, m_list.IsAnyChecked() != 0);
}

void CConfigureDlg::OnAll()
{
    m_list.CheckAll(1);
    UpdateCheckButtons();
}

void CConfigureDlg::OnNone()
{
    m_list.CheckAll(0);
    UpdateCheckButtons();
}

void CConfigureDlg::OnSort()
{
    {
        CWaitCursor wait;
        m_list.Sort();
    }
    // Sorting again would change nothing, so the button stays off until a drop or a reset.
    EnableButton(IDC_CONFIG_SORT, false);
    EnableButton(IDC_CONFIG_RESET, true);
}

void CConfigureDlg::OnReset()
{
    m_list.SetData(m_strDefault);
    UpdateCheckButtons();
    EnableButton(IDC_CONFIG_SORT, true);
    EnableButton(IDC_CONFIG_RESET, false);
}

void CConfigureDlg::OnListCheck() { UpdateCheckButtons(); }

void CConfigureDlg::OnListDrop()
{
    EnableButton(IDC_CONFIG_SORT, true);
    EnableButton(IDC_CONFIG_RESET, true);
}

void CConfigureDlg::OnOK()
{
    CString edited;
    m_list.GetData(edited);
    // The texts are compared, so edits that undo each other, such as toggling one item twice, also
    // end as Cancel.
    if (edited == m_strConfig) {
        EndDialog(IDCANCEL);
        return;
    }
    m_strConfig = edited;
    EndDialog(IDOK);
}
