// CPPStabilisation: the "Stabilisation" page of the test options: the method (O2 or air) of the
// test with a stabilised breathing mixture, its concentrations, flows and volume, the ports of the
// set-up, and buttons that open and close the O2 valve (10) and the air valve (8) to test them.
#pragma once

#include "shell/options/ValvePage.h"

#include "controls/MySpinButtonCtrl.h"

class CPPStabilisation : public CValvePage {
public:
    static constexpr int kO2Valve = 10, kAirValve = 8;

    struct Values {
        int method = 0;             // "Stabilisation Method" 0 O2, 1 air
        double o2Concentration = 50; // "Stabil O2 Concentration" %
        double airTemperature = 20; // "Stabil Air Temperature" degC
        double airHumidity = 45;    // "Stabil Air Humid" %
        double o2Flow = 1;          // "Stabil O2 Flow" l/min
        double airFlow = 1;         // "Stabil Air Flow" l/min
        double prepareVolume = 50;  // "Stabil Prepare Volume" l
        int readPort = 3;           // "Stabil Read Port Nr"
        int ctrlPort = 4;           // "Stabil Ctrl Port Nr": the valves' link
    };

    CPPStabilisation();

    void SetValues(const Values& values) { m_values = values; }
    void GetValues(Values& values) const { values = m_values; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    Values m_values;
    CMySpinButtonCtrl m_spin[8];
};
