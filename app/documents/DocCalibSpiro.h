// CDocCalibSpiro: the volume (flow sensor) calibration with a calibration pump of known volume.
// Each pump stroke arrives as a breath; strokes far from the mean (more than the unevenness in %)
// are dropped, and once the number of steady strokes the user asked for is reached the mean stroke
// gives the coefficient pump volume / measured volume.
#pragma once

#include "documents/DocCalib.h"

class CDlgVolumeCalibration;

class CDocCalibSpiro : public CDocCalib {
    DECLARE_DYNCREATE(CDocCalibSpiro)
    DECLARE_MESSAGE_MAP()
public:
    CDocCalibSpiro();

    CDlgCalibrationBase* CreateCalibDialog() override;
    void StartMeasurement() override;
    void OnPacket() override;
    void OnNewBreath() override {}
    void SaveTestResult() override;
    void TakeCalibrationResults() override;
    BOOL StoreCalibration() override;

    // The breath count in the dialog (with a copy of the strokes for its chart).
    virtual void ShowProgress(BOOL flag, int count, double mean, double last);

    int GetKept() const { return m_nKept; }

private:
    CDlgVolumeCalibration* VolumeDialog() const;

    double m_dPumpVolume = 0.0;
    int m_nUnevenness = 0;
    int m_nKept = 0;
};
