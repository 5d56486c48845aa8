/*
 * Answers, from the settings in theApp(), how the ergometer is controlled and where its load comes
 * from. The queries read the settings anew at each call, so a changed setting shows at once.
 * RunsTimedThread decides whether IsComputedLoad and IsBicycleLoad look at m_nLoadType, where 0
 * means computed and 1 bicycle.
 */
#include "measure/ergometers/ControlMode.h"

#include "measure/ergometers/ErgometerDriver.h"
#include "application/VamberApp.h"
#include "ui/MessageBox.h"

namespace ControlMode {

int Mode()
{
    return theApp().m_nErgometrCooperationMode;
}

int DriverType()
{
    return theApp().m_nErgometerTypeDriver;
}

ErgometerSetup DrivenSetup()
{
    const CVamberApp& app = theApp();
    ErgometerSetup setup;
    setup.port = DWORD(app.m_nErgometrDevCom.load());
    setup.timeout = DWORD(app.m_nErgometrDevTimeout.load());
    setup.t2000SpeedMultiplier = app.m_dT2000SpeedMltplr;
    setup.t2000SlopeMultiplier = app.m_dT2000SlopeMltplr;
    setup.sourceHrMonark829 = app.m_nSourceHrMonark829;
    setup.showMessage = [](UINT id) { AfxMessageBox(id); };
    return setup;
}

bool IsTreadmillType(int type)
{
    // Type 0 lies outside both ranges; 50 is the last treadmill, 51 the first bicycle.
    return type >= 1 && type <= 50;
}

bool IsBicycleType(int type)
{
    return type >= 51 && type <= 100;
}

bool IsDrivenTreadmill()
{
    return Mode() == MODE_DRIVEN && IsTreadmillType(DriverType());
}

bool IsBridgeTimed()
{
    // Tests one bit: m_nLoadSource 2 or 3 passes, 1 does not.
    return Mode() == MODE_BRIDGE && (theApp().m_nLoadSource & 2) != 0;
}

bool IsDrivenThreadType(int type)
{
    switch (type) {
    case ERGO_HPCOSMOS:
    case ERGO_T2000:
    case ERGO_Q418C:
    case ERGO_Q418A:
    case ERGO_TRACKMASTER:
    case ERGO_MONARK839:
    case ERGO_MONARK829:
    case ERGO_ERGOSANA_P10:
    case ERGO_KTR90:
        return true;
    default:
        return false;
    }
}

bool RunsDrivenThread()
{
    return Mode() == MODE_DRIVEN && IsDrivenThreadType(DriverType());
}

bool RunsTimedThread()
{
    return (Mode() == MODE_DRIVEN && DriverType() == ERGO_NONE) || IsBridgeTimed();
}

namespace {

// Mode 2 with type 0 or a timed bridge: the kind of load follows "LoadType".
bool FollowsLoadType()
{
    return RunsTimedThread();
}

} // namespace

bool IsComputedLoad()
{
    // A driven treadmill counts whatever the load type. This and IsBicycleLoad can both be false,
    // for example for a bridge without the timed bit.
    return IsDrivenTreadmill() || (FollowsLoadType() && theApp().m_nLoadType == 0);
}

bool IsBicycleLoad()
{
    return (Mode() == MODE_DRIVEN && IsBicycleType(DriverType())) || (FollowsLoadType() && theApp().m_nLoadType == 1);
}

} // namespace ControlMode
