// The application set up to run tests against the simulated measuring unit on kSimPort: short
// time-outs, a long stillness limit, calibrated today with unit coefficients, the generator's
// ambient conditions (760 mmHg = 1013 hPa, 22 °C), no load programme or ergometer, no calorimetry,
// results under "C:\Test results\".
#pragma once

#include "shell/VamberApp.h"

#include "../measure/SimLine.h"

inline void SetUpForSimulatedUnit(CVamberApp& app)
{
    app.m_nCom = int(kSimPort);
    app.m_nTimeout = 20;
    app.m_nStillnessLimit = 1000;
    app.m_dVolumeCoefEx = 1.0;
    app.m_dGasO2Coef = 1.0;
    app.m_dGasCO2Coef = 1.0;
    app.m_dateCalibSpiro = app.m_dateCalibGas = app.m_dateAmbient = COleDateTime::GetCurrentTime();
    app.m_nPressure = 1013;
    app.m_nTemperature = 22;
    app.m_nLoadSource = 0;
    app.m_nErgometrCooperationMode = 0;
    app.m_nCountCalorymetry = 0;
    app.m_strPathName = "C:\\Test results\\";
}
