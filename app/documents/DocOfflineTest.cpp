#include "documents/DocOfflineTest.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocOfflineTest, CDocTorviTest)

BEGIN_MESSAGE_MAP(CDocOfflineTest, CDocTorviTest)
END_MESSAGE_MAP()

CDocOfflineTest::CDocOfflineTest() : CDocOfflineTest(g_apszTestKindKeys[TEST_KIND_OFFLINE]) {}

CDocOfflineTest::CDocOfflineTest(const char* testKindKey) : CDocTorviTest(testKindKey) {}
