// CDocCalibGasBigTorvi: the gas calibration of the big-ergometer set-up.
#pragma once

#include "documents/DocCalibGas.h"

class CDocCalibGasBigTorvi : public CDocCalibGas {
    DECLARE_DYNCREATE(CDocCalibGasBigTorvi)
    DECLARE_MESSAGE_MAP()
public:
    CDocCalibGasBigTorvi();

protected:
    explicit CDocCalibGasBigTorvi(const char* testKindKey);
};
