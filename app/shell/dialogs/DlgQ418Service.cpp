/*
 * Sends single commands to the Q418 C treadmill and shows its answers. The base class owns the
 * driver and its opening; this class adds the acknowledge option to the data exchange and uses
 * button 1 for a speed query.
 */
#include "shell/dialogs/DlgQ418Service.h"

#include "../../../resources/Vamber/resource.h"

#include "measure/ergometers/DriverQ418C.h"
#include "ui/DataExchange.h"

namespace {
constexpr int kWholeAnswer = -1;
} // namespace

CDlgQ418Service::CDlgQ418Service(CWnd* parent)
    : CDlgDriverService(IDD_Q418_SERVICE, IDC_SERVICE_BIKE_TASK, IDC_SERVICE_BIKE_VALUE, IDC_SERVICE_BIKE_ANSWER, 0.0,
                        parent)
{
}

std::unique_ptr<CErgometerDriver> CDlgQ418Service::MakeDriver(const ErgometerSetup& setup)
{
    return std::make_unique<CDriverQ418C>(setup);
}

void CDlgQ418Service::DoDataExchange(CDataExchange* pDX)
{
    CDlgDriverService::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SERVICE_BACK, m_bBack);
}

BOOL CDlgQ418Service::Exchange()
{
    auto& driver = static_cast<CDriverQ418C&>(*m_pDriver);
    // The answer is read only after a successful send, which includes the acknowledge when asked
    // for.
    return driver.SendCommand(m_strTask, m_dValue, m_bBack) && driver.ReadReply(m_strAnswer, kWholeAnswer);
}

void CDlgQ418Service::OnButton1()
{
    if (!UpdateData(TRUE))
        return;
    double speed = 0.0;
    // IsOpen guards the driver pointer, since the base also calls this after a failed opening. A
    // speed of 5.5 shows as "5.500000".
    if (IsOpen() && m_pDriver->GetSpeed(&speed, TRUE))
        m_strAnswer.Format("%f", speed);
    else
        ReportFailure();
    UpdateData(FALSE);
}
