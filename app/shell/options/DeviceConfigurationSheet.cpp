/*
 * Carries the device settings between the application object and three option pages, in both
 * directions. The inherited Run calls SetValues before the sheet appears and, after OK, GetValues
 * and then Store. Each page works on its own copy, so a cancelled sheet leaves the application as
 * it was. A new setting needs a line in both SetValues and GetValues, otherwise it is shown but
 * not kept, or kept but not shown.
 */
#include "shell/options/DeviceConfigurationSheet.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

// The order of the AddPage calls is the order of the tabs.
CDeviceConfigurationSheet::CDeviceConfigurationSheet(CWnd* parent) : COptionsSheet(IDS_DEVICE_CONFIGURATION, parent)
{
    AddPage(&m_ergometer);
    AddPage(&m_communication);
    AddPage(&m_main);
}

// The page members are destroyed before the base class destructor runs, so leaving the removal to
// the base would be too late.
CDeviceConfigurationSheet::~CDeviceConfigurationSheet() { RemovePages(); }

void CDeviceConfigurationSheet::SetValues(const CVamberApp& app)
{
    m_ergometer.SetValues(app.m_nLoadSource, app.m_nErgometerType, app.m_nErgometerTypeDriver,
                          app.ConfiguredCooperationMode(), app.m_nLoadType);
    // This list is positional and must follow the order of CPpCommunication::Value: m_nSourceHr,
    // for instance, stands at index 4 because SourceHr is 4. GetValues below reads by name, so a
    // wrong order here would move settings to other fields on every OK.
    const int communication[CPpCommunication::ValueCount] = {
        app.m_nCom,           app.m_nCtrlCom,           app.m_nEffortDevCom,        app.m_nErgometrDevCom,
        app.m_nSourceHr,      app.m_nConnectionType,    app.m_nReadVentraInternal,  app.m_nSourceHrMonark829,
        app.m_nReadAddTempHumid, app.m_nCommKindAddTempHumid, app.m_nPortNrAddTempHumid, app.m_nBPDevicePort,
    };
    m_communication.SetValues(communication);
    CPpMain::Values general;
    general.folder = app.m_strPathName;
    general.treadmillFormula = app.m_nWayOfTreadMillWatt;
    general.sampleCount = app.m_nMASampleSize;
    general.o2Divider = app.m_dGasO2Divider;
    general.riseO2Divider = app.m_dGasRiseO2Divider;
    general.co2Divider = app.m_dGasCO2Divider;
    general.readSpO2 = app.m_nReadSpO2;
    general.valveSystem = app.m_nValveSystem;
    general.radioSystem = app.m_nRadioSystem;
    general.readBloodPress = app.m_nReadBloodPress;
    general.bpMinutes = app.m_nBPMeasureFreq;
    general.bpEveryPhase = app.m_nReadBPEveryPhase;
    general.smartSoftCooperation = app.m_nSmartSoftEkgCooperation;
    m_main.SetValues(general);
}

void CDeviceConfigurationSheet::GetValues(CVamberApp& app) const
{
    int loadSource, ergometerType, driverType, mode, loadType;
    m_ergometer.GetValues(loadSource, ergometerType, driverType, mode, loadType);
    app.m_nLoadSource = loadSource;
    app.m_nErgometerType = ergometerType;
    app.m_nErgometerTypeDriver = driverType;
    // The cooperation mode and the load type go back through setters of the application, unlike
    // the plain fields around them.
    app.SetConfiguredCooperationMode(mode);
    app.SetUserLoadType(loadType);

    int c[CPpCommunication::ValueCount];
    m_communication.GetValues(c);
    app.m_nCom = c[CPpCommunication::ComUnit];
    app.m_nCtrlCom = c[CPpCommunication::CtrlCom];
    app.m_nEffortDevCom = c[CPpCommunication::ComEffortDev];
    app.m_nErgometrDevCom = c[CPpCommunication::ComErgometrDev];
    app.m_nSourceHr = c[CPpCommunication::SourceHr];
    app.m_nConnectionType = c[CPpCommunication::ConnectionType];
    app.m_nReadVentraInternal = c[CPpCommunication::ReadVentraInternal];
    app.m_nSourceHrMonark829 = c[CPpCommunication::SourceHrMonark829];
    app.m_nReadAddTempHumid = c[CPpCommunication::ReadAddTempHumid];
    app.m_nCommKindAddTempHumid = c[CPpCommunication::CommKindAddTempHumid];
    app.m_nPortNrAddTempHumid = c[CPpCommunication::PortNrAddTempHumid];
    app.m_nBPDevicePort = c[CPpCommunication::BPDevicePort];

    CPpMain::Values general;
    m_main.GetValues(general);
    app.m_strPathName = general.folder;
    app.m_nWayOfTreadMillWatt = general.treadmillFormula;
    app.m_nMASampleSize = general.sampleCount;
    app.m_dGasO2Divider = general.o2Divider;
    app.m_dGasRiseO2Divider = general.riseO2Divider;
    app.m_dGasCO2Divider = general.co2Divider;
    app.m_nReadSpO2 = general.readSpO2;
    app.m_nValveSystem = general.valveSystem;
    app.m_nRadioSystem = general.radioSystem;
    app.m_nReadBloodPress = general.readBloodPress;
    app.m_nBPMeasureFreq = general.bpMinutes;
    app.m_nReadBPEveryPhase = general.bpEveryPhase;
    app.m_nSmartSoftEkgCooperation = general.smartSoftCooperation;
}

void CDeviceConfigurationSheet::Store(CVamberApp& app)
{
    // This must come before the base Store, which writes the settings out; after it, the stored
    // "TombelParams" would be whatever value was in use at the time.
    app.m_strTombelParams = app.m_strTombelParamsOwn;
    COptionsSheet::Store(app);
}
