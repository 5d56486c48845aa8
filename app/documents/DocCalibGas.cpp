#include "documents/DocCalibGas.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocCalibGas, CDocCalib)

BEGIN_MESSAGE_MAP(CDocCalibGas, CDocCalib)
END_MESSAGE_MAP()

CDocCalibGas::CDocCalibGas() : CDocCalibGas(g_apszTestKindKeys[TEST_KIND_CALIB_GAS]) {}

CDocCalibGas::CDocCalibGas(const char* testKindKey) : CDocCalib(testKindKey) {}
