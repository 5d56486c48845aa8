// CDocCalibGas: the gas analyser calibration.
#pragma once

#include "documents/DocCalib.h"

class CDocCalibGas : public CDocCalib {
    DECLARE_DYNCREATE(CDocCalibGas)
    DECLARE_MESSAGE_MAP()
public:
    CDocCalibGas();

protected:
    explicit CDocCalibGas(const char* testKindKey);
};
