// The application set up to run tests against the simulated measuring unit on kSimPort: short
// time-outs, a long stillness limit, calibrated today with unit coefficients, the generator's
// ambient conditions (760 mmHg = 1013 hPa, 22 °C), no load programme or ergometer, no calorimetry,
// results under "C:\Test results\".
#pragma once

#include "application/VamberApp.h"

#include "../measure/SimLine.h"

#include "BreathGenerator.h"
#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"

#include <memory>

// The generated test the simulated unit breathes: rest 2 min, warm-up 2 min at 25 W, a 2-minute
// ramp and 1 minute of recovery.
inline CBreathGenerator ShortExerciseTest()
{
    SimExerciseProtocol protocol;
    protocol.restSeconds = 120;
    protocol.warmUpSeconds = 120;
    protocol.rampSeconds = 120;
    protocol.recoverySeconds = 60;
    return CBreathGenerator(protocol, SimSubject{}, SimAmbient{760, 22}, 0.02, 5);
}

// The unit breathing that test 'speedUp' times faster than it was breathed (the breaths keep the
// patient's times), once it has been zeroed; 'options' give the rest of its behaviour.
inline std::unique_ptr<CMeasuringUnitDevice> FastMeasuringUnit(int speedUp, CMeasuringUnitDevice::Options options = {})
{
    options.breathSpeedUp = speedUp;
    options.breathingAfterZeroing = true;
    return std::make_unique<CMeasuringUnitDevice>(std::make_shared<CGeneratedBreaths>(ShortExerciseTest(), false),
                                                  options);
}

inline void SetUpForSimulatedUnit(CVamberApp& app)
{
    app.m_nCom = int(kSimPort);
    app.m_nTimeout = 200;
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
