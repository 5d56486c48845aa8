#include "documents/DocCalibSpiro.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocCalibSpiro, CDocCalib)

BEGIN_MESSAGE_MAP(CDocCalibSpiro, CDocCalib)
END_MESSAGE_MAP()

CDocCalibSpiro::CDocCalibSpiro() : CDocCalib(g_apszTestKindKeys[TEST_KIND_CALIB_SPIRO]) { m_bBreathDetection = 1; }
