/*
 * Gives the user a hand-driven terminal on the measuring device's port. The port object is created
 * when the dialog initialises and lives until the window is destroyed; the button handlers in
 * between use it directly. Each handler reports through the status line, and the bytes received
 * are added to the log field.
 */
#include "shell/dialogs/DlgCommService.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "devices/RS232.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/WmMacros.h"

namespace {
constexpr DWORD kBaud = 4800;
} // namespace

BEGIN_MESSAGE_MAP(CDlgCommService, CDialog)
    ON_WM_DESTROY()
    ON_COMMAND(IDC_COMMSERVICE_SEND, OnSend)
    ON_COMMAND(IDC_COMMSERVICE_READ, OnRead)
    ON_COMMAND(IDC_COMMSERVICE_READ_PACKET, OnReadPacket)
    ON_COMMAND(IDC_COMMSERVICE_CLEAR, OnClear)
END_MESSAGE_MAP()

CDlgCommService::CDlgCommService(CWnd* parent) : CDialog(IDD_COMM_SERVICE, parent) {}

// Defined here, where CRS232 is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
CDlgCommService::~CDlgCommService() = default;

void CDlgCommService::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The range is checked on an int before narrowing, since 300 cast straight to BYTE would
    // become 44.
    int value = m_byte;
    DDX_Text(pDX, IDC_COMMSERVICE_BYTE, value);
    DDV_MinMaxInt(pDX, value, 0, 255);
    m_byte = BYTE(value);
}

BOOL CDlgCommService::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pPort = std::make_unique<CRS232>();
    // Timeouts are set only on a port that opened. After a failure the dialog stays up and m_pPort
    // still holds its object, so the handlers never meet a null pointer.
    const bool open = m_pPort->Open(theApp().m_nCom, kBaud) && m_pPort->SetTimeouts(0, 0, 1000, 0, 200) == CRS232::ErrNone;
    AfxMessageBox(open ? "Comm Start OK" : "Comm Start FAILED");
    return TRUE;
}

void CDlgCommService::Status(const char* text) { SetDlgItemText(IDC_COMMSERVICE_STATUS, text); }

void CDlgCommService::Log(const BYTE* bytes, int count, bool lineEnd)
{
    CString log, hex;
    // The log text lives only in the control, so it is read back, extended and written again; byte
    // 10 is added as "0A ".
    GetDlgItemText(IDC_COMMSERVICE_LOG, log);
    for (int i = 0; i < count; ++i) {
        hex.Format("%.2X ", bytes[i]);
        log += hex;
    }
    if (lineEnd)
        log += "\r\n";
    SetDlgItemText(IDC_COMMSERVICE_LOG, log);
}

void CDlgCommService::OnSend()
{
    if (!UpdateData(TRUE))
        return;
    Status(m_pPort->SendRequest(m_byte) == CRS232::ErrNone ? "Command Send OK" : "Command Send FAILED");
}

void CDlgCommService::OnRead()
{
    BYTE byte = 0;
    if (!m_pPort->ReadPacket(1, &byte, FALSE, FALSE)) {
        Status("Command Read FAILED");
        return;
    }
    Status("Command Read OK");
    // No line end, so that single bytes run on in one row, while a packet closes its row.
    Log(&byte, 1, false);
}

void CDlgCommService::OnReadPacket()
{
    BYTE packet[kPacketSize] = {};
    if (!m_pPort->ReadPacket(kPacketSize, packet, FALSE, FALSE)) {
        Status("Command Read FAILED");
        return;
    }
    Status("Command Read OK");
    Log(packet, kPacketSize, true);
}

void CDlgCommService::OnClear() { SetDlgItemText(IDC_COMMSERVICE_LOG, ""); }

void CDlgCommService::OnDestroy()
{
    // The pointer is null if the window goes before OnInitDialog has made the port.
    if (m_pPort)
        m_pPort->Close();
    m_pPort.reset();
    CDialog::OnDestroy();
}
