/*
 * Runs the shared life of a driver service dialog. OnInitDialog makes and opens the driver through
 * the derived class, OnSend moves the fields through Exchange, and CloseDriver ends the
 * connection. Derived classes supply the driver and the exchange and may replace button 1.
 */
#include "shell/dialogs/DlgDriverService.h"

#include "measure/ergometers/ControlMode.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"
#include "ui/MessageBox.h"

BEGIN_MESSAGE_MAP(CDlgDriverService, CDialog)
    ON_COMMAND(IDC_SERVICE_SEND, OnSend)
END_MESSAGE_MAP()

CDlgDriverService::CDlgDriverService(UINT templateId, int taskId, int valueId, int answerId, double value,
                                     CWnd* parent)
    : CDialog(templateId, parent), m_dValue(value), m_nTaskId(taskId), m_nValueId(valueId), m_nAnswerId(answerId)
{
}

CDlgDriverService::~CDlgDriverService() { CloseDriver(); }

void CDlgDriverService::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_nTaskId, m_strTask);
    DDX_Text(pDX, m_nValueId, m_dValue);
    DDX_Text(pDX, m_nAnswerId, m_strAnswer);
}

BOOL CDlgDriverService::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pDriver = MakeDriver(ControlMode::DrivenSetup());
    m_bOpen = m_pDriver && m_pDriver->Open();
    if (!m_bOpen) {
        AfxMessageBox(IDS_PORT_INIT_FAILED);
        // The call is virtual: the base version ends the dialog at once, while an override may
        // keep it open without a working driver.
        OnButton1();
    }
    return TRUE;
}

void CDlgDriverService::OnSend()
{
    if (!UpdateData(TRUE))
        return;
    // m_bOpen is tested first, so Exchange can rely on a driver that exists and is open.
    if (!m_bOpen || !Exchange())
        ReportFailure();
    UpdateData(FALSE);
}

void CDlgDriverService::OnButton1()
{
    CloseDriver();
    EndDialog(IDOK);
}

void CDlgDriverService::OnCancel()
{
    CloseDriver();
    EndDialog(IDCANCEL);
}

// May be called repeatedly: the buttons run it and the destructor runs it again, when the pointer
// is already null.
void CDlgDriverService::CloseDriver()
{
    if (m_pDriver)
        m_pDriver->Close();
    m_pDriver.reset();
    m_bOpen = false;
}

void CDlgDriverService::ReportFailure() { AfxMessageBox(IDS_COMM_ERGOMETER_FAILED); }
