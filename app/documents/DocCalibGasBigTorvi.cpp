#include "documents/DocCalibGasBigTorvi.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocCalibGasBigTorvi, CDocCalibGas)

BEGIN_MESSAGE_MAP(CDocCalibGasBigTorvi, CDocCalibGas)
END_MESSAGE_MAP()

CDocCalibGasBigTorvi::CDocCalibGasBigTorvi() : CDocCalibGasBigTorvi(g_apszTestKindKeys[TEST_KIND_CALIB_GAS_BIG]) {}

CDocCalibGasBigTorvi::CDocCalibGasBigTorvi(const char* testKindKey) : CDocCalibGas(testKindKey) {}
