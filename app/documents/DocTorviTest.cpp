#include "documents/DocTorviTest.h"

IMPLEMENT_DYNAMIC(CDocTorviTest, CVamberDoc)

BEGIN_MESSAGE_MAP(CDocTorviTest, CVamberDoc)
END_MESSAGE_MAP()

CDocTorviTest::CDocTorviTest(const char* testKindKey) : CVamberDoc(testKindKey) { m_bBreathDetection = 1; }
