// CPpCommunication: the "Communication" page of the device configuration: the serial ports of the
// measuring device, the ergometers, the blood-pressure monitor and the extra temperature and
// humidity sensor, and where the heart rate comes from.
#pragma once

#include "ui/PropertyPage.h"

class CPpCommunication : public CPropertyPage {
public:
    // The page's values, in the order of SetValues and GetValues.
    enum Value {
        ComUnit,             // "COM" of [Connection]
        CtrlCom,             // "CtrlCOM"
        ComEffortDev,        // "COM" of [Connection\EffortDev]
        ComErgometrDev,      // "COM" of [Connection\ErgometrDev]
        SourceHr,            // "SourceHr" 0..6
        ConnectionType,      // "ConnectionType" (passes through)
        ReadVentraInternal,  // "ReadVentraInternal"
        SourceHrMonark829,   // "SourceHrMonark829" 0..2
        ReadAddTempHumid,    // "ReadAddTempHumid"
        CommKindAddTempHumid, // "CommKindAddTempHumid" 0..1
        PortNrAddTempHumid,  // "PortNrAddTempHumid"
        BPDevicePort,        // "BP_Device_Port"
        ValueCount
    };

    CPpCommunication();

    void SetValues(const int (&values)[ValueCount]);
    void GetValues(int (&values)[ValueCount]) const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnInnerVentra();
    void OnSensorOn();
    void OnDioCard();
    void OnPortCom();

    DECLARE_MESSAGE_MAP()

private:
    int m_anValue[ValueCount] = {};
};
