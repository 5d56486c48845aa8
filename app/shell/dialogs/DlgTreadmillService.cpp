/*
 * Plugs an HP-Cosmos driver into the shared service dialog, where one exchange is a command
 * followed by the reading of its reply.
 */
#include "shell/dialogs/DlgTreadmillService.h"

#include "../../../resources/Vamber/resource.h"

#include "measure/ergometers/DriverHPCosmos.h"

CDlgTreadmillService::CDlgTreadmillService(CWnd* parent)
    : CDlgDriverService(IDD_TREADMILL_SERVICE, IDC_SERVICE_TASK, IDC_SERVICE_VALUE, IDC_SERVICE_REPLY, -1.0, parent)
{
}

std::unique_ptr<CErgometerDriver> CDlgTreadmillService::MakeDriver(const ErgometerSetup& setup)
{
    return std::make_unique<CDriverHPCosmos>(setup);
}

BOOL CDlgTreadmillService::Exchange()
{
    // The cast relies on MakeDriver creating a CDriverHPCosmos, so change the two together.
    auto& driver = static_cast<CDriverHPCosmos&>(*m_pDriver);
    return driver.SendCommand(m_strTask, m_dValue) && driver.ReadReply(m_strAnswer);
}
