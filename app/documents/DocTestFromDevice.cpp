#include "documents/DocTestFromDevice.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocTestFromDevice, CDocOfflineTest)

BEGIN_MESSAGE_MAP(CDocTestFromDevice, CDocOfflineTest)
END_MESSAGE_MAP()

CDocTestFromDevice::CDocTestFromDevice() : CDocTestFromDevice(g_apszTestKindKeys[TEST_KIND_FROM_DEVICE]) {}

CDocTestFromDevice::CDocTestFromDevice(const char* testKindKey) : CDocOfflineTest(testKindKey) {}
