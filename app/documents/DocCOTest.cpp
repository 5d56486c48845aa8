#include "documents/DocCOTest.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocCOTest, CDocBigTorviTest)

BEGIN_MESSAGE_MAP(CDocCOTest, CDocBigTorviTest)
END_MESSAGE_MAP()

CDocCOTest::CDocCOTest() : CDocCOTest(g_apszTestKindKeys[TEST_KIND_CARDIAC_OUTPUT]) {}

CDocCOTest::CDocCOTest(const char* testKindKey) : CDocBigTorviTest(testKindKey) {}
