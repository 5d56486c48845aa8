/*
 * Plugs a T2000 driver into the shared service dialog and turns its send step into one speed
 * command built from the typed value.
 */
#include "shell/dialogs/DlgT2000Service.h"

#include "../../../resources/Vamber/resource.h"

#include "measure/ergometers/DriverT2000.h"

CDlgT2000Service::CDlgT2000Service(CWnd* parent)
    : CDlgDriverService(IDD_T2000_SERVICE, IDC_SERVICE_TASK, IDC_SERVICE_VALUE, IDC_SERVICE_REPLY, 0.0, parent)
{
}

std::unique_ptr<CErgometerDriver> CDlgT2000Service::MakeDriver(const ErgometerSetup& setup)
{
    return std::make_unique<CDriverT2000>(setup);
}

// The driver is used only once IsOpen() has returned true.
BOOL CDlgT2000Service::Exchange() { return IsOpen() && m_pDriver->SetSpeed(m_dValue); }

void CDlgT2000Service::OnSend()
{
    if (!UpdateData(TRUE))
        return;
    Exchange();
    UpdateData(FALSE);
}
