#include "documents/DocOnlineTest.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocOnlineTest, CDocTorviTest)

BEGIN_MESSAGE_MAP(CDocOnlineTest, CDocTorviTest)
END_MESSAGE_MAP()

CDocOnlineTest::CDocOnlineTest() : CDocOnlineTest(g_apszTestKindKeys[TEST_KIND_ONLINE]) {}

CDocOnlineTest::CDocOnlineTest(const char* testKindKey) : CDocTorviTest(testKindKey) {}
