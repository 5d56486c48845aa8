// The application object that the measurement core reads its settings from, made for one test with
// the values a calibrated system has.
#pragma once

#include "patient/PatientData.h"
#include "application/VamberApp.h"

struct MeasureApp {
    MeasureApp()
    {
        app.m_dVolumeCoefEx = 1.0;
        app.m_nMASampleSize = 8;
    }
    // A patient of that body weight, which the treadmill load formula needs.
    void SetWeight(double kg)
    {
        auto* patient = new CPatientData;
        patient->m_dWeight = kg;
        app.SetPatient(patient);
    }
    CVamberApp app;
};
