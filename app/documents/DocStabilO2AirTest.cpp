#include "documents/DocStabilO2AirTest.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocStabilO2AirTest, CDocBigTorviTest)

BEGIN_MESSAGE_MAP(CDocStabilO2AirTest, CDocBigTorviTest)
END_MESSAGE_MAP()

CDocStabilO2AirTest::CDocStabilO2AirTest() : CDocStabilO2AirTest(g_apszTestKindKeys[TEST_KIND_STABIL_O2_AIR]) {}

CDocStabilO2AirTest::CDocStabilO2AirTest(const char* testKindKey) : CDocBigTorviTest(testKindKey) {}
