// CDocCalibSpiro: the volume (flow sensor) calibration; it detects breaths.
#pragma once

#include "documents/DocCalib.h"

class CDocCalibSpiro : public CDocCalib {
    DECLARE_DYNCREATE(CDocCalibSpiro)
    DECLARE_MESSAGE_MAP()
public:
    CDocCalibSpiro();
};
