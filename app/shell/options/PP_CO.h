// CPP_CO: the "Cardiac Output" page of the test options: the CO2 flow and the volume of the
// mixture, the stop conditions of the rebreathing phase, the ECG cooperation, and a button that
// opens and closes the CO2 valves ("Ctrl1 - CO2 Valve") to test them. The air flow, the air valves
// ("Ctrl2 - Air Valve") and the ports are kept but not shown.
#pragma once

#include "shell/options/ValvePage.h"

#include "controls/MySpinButtonCtrl.h"

class CPP_CO : public CValvePage {
public:
    struct Values {
        double co2Flow = 1;       // "CO CO2 Flow" l/min
        double airFlow = 1;       // "CO Air Flow" l/min
        double prepareVolume = 50; // "CO Prepare Volume" l
        int readPort = 3;         // "CO Read Port Nr"
        int ctrlPort = 4;         // "CO Ctrl Port Nr": the valves' link
        int maxBreaths = 20;      // "CO RB Mode Max Breaths"
        int maxUnevenness = 10;   // "CO RB Mode Max Unevenness" %
        int withEcg = 0;          // "CO with EKG"
    };

    CPP_CO();

    void SetValues(const Values& values) { m_values = values; }
    void GetValues(Values& values) const { values = m_values; }
    // The valve lists, numbers separated by single spaces.
    void SetValveLists(const CString& co2Valves, const CString& airValves) { m_strCO2Valves = co2Valves, m_strAirValves = airValves; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    Values m_values;
    CString m_strCO2Valves, m_strAirValves;
    CMySpinButtonCtrl m_spin[7];
};
