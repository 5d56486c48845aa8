#include "measure/dialogs/DlgEvent.h"

#include "../../../resources/Vamber/resource.h"
#include "measure/rows/Marker.h"

#include "ui/DataExchange.h"
#include "ui/DateTimeCtrl.h"

CDlgEvent::CDlgEvent(CWnd* parent) : CDialog(IDD_EVENT, parent), m_time(COleDateTime::GetCurrentTime()) {}

void CDlgEvent::SetEvent(int number, const COleDateTime& time)
{
    m_nNumber = number;
    m_time = time;
}

void CDlgEvent::GetMarker(CMarker& marker) const
{
    marker.m_strName = m_strName;
    marker.m_strComment = m_strComment;
    marker.m_time = m_time;
}

void CDlgEvent::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EVENT_NAME, m_strName);
    DDX_Text(pDX, IDC_EVENT_COMMENT, m_strComment);
    auto* picker = dynamic_cast<CDateTimeCtrl*>(pDX->PrepareCtrl(IDC_EVENT_TIME));
    if (!picker)
        return;
    if (!pDX->m_bSaveAndValidate) {
        picker->SetTime(m_time);
        return;
    }
    // The picker shows the time of day only; the date stays the one proposed, so an elapsed test
    // time keeps its zero day.
    COleDateTime shown;
    if (picker->GetTime(shown))
        m_time.SetDateTime(m_time.GetYear(), m_time.GetMonth(), m_time.GetDay(), shown.GetHour(), shown.GetMinute(),
                           shown.GetSecond());
}

BOOL CDlgEvent::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* name = GetDlgItem(IDC_EVENT_NAME))
        name->SetFocus();
    CString number;
    number.Format(IDS_EVENT_NUMBER, m_nNumber);
    SetDlgItemText(IDC_EVENT_NUMBER, number);
    return FALSE; // the focus is in the name field
}
