#include "documents/DocBigTorviTest.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CDocBigTorviTest, CDocTorviTest)

BEGIN_MESSAGE_MAP(CDocBigTorviTest, CDocTorviTest)
END_MESSAGE_MAP()

CDocBigTorviTest::CDocBigTorviTest() : CDocBigTorviTest(g_apszTestKindKeys[TEST_KIND_BIG]) {}

CDocBigTorviTest::CDocBigTorviTest(const char* testKindKey) : CDocTorviTest(testKindKey) {}
