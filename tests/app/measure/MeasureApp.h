// The application object that the measurement core reads its settings from, made for one test with
// the values a calibrated system has.
#pragma once

#include "shell/VamberApp.h"

struct MeasureApp {
    MeasureApp()
    {
        app.m_dVolumeCoefEx = 1.0;
        app.m_nMASampleSize = 8;
    }
    CVamberApp app;
};
