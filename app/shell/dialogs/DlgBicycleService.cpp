/*
 * Lets a service user talk to a Monark bicycle by hand. The base class makes and opens the driver
 * through MakeDriver and calls Exchange for "Send"; both that and button 1 get the device's answer
 * through ReadAnswer.
 */
#include "shell/dialogs/DlgBicycleService.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "measure/ergometers/DriverMonark829.h"
#include "measure/ergometers/DriverMonark839.h"

CDlgBicycleService::CDlgBicycleService(CWnd* parent)
    : CDlgDriverService(IDD_BICYCLE_SERVICE, IDC_SERVICE_BIKE_TASK, IDC_SERVICE_BIKE_VALUE, IDC_SERVICE_BIKE_ANSWER,
                        -1.0, parent)
{
}

std::unique_ptr<CErgometerDriver> CDlgBicycleService::MakeDriver(const ErgometerSetup& setup)
{
    if (theApp().m_nErgometerTypeDriver == ERGO_MONARK839)
        return std::make_unique<CDriverMonark839>(setup);
    return std::make_unique<CDriverMonark829>(setup);
}

BOOL CDlgBicycleService::ReadAnswer()
{
    return IsOpen() && static_cast<CDriverMonark839&>(*m_pDriver).ReadReply(m_strAnswer);
}

BOOL CDlgBicycleService::Exchange()
{
    // A failed send skips the reading, so the wait for an answer that won't come is avoided.
    return static_cast<CDriverMonark839&>(*m_pDriver).SendCommand(m_strTask, m_dValue) && ReadAnswer();
}

// The base also calls this when the driver did not open; ReadAnswer then fails on IsOpen, the
// failure is reported and the dialog stays.
void CDlgBicycleService::OnButton1()
{
    if (!UpdateData(TRUE))
        return;
    if (!ReadAnswer())
        ReportFailure();
    UpdateData(FALSE);
}
