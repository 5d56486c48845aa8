// CDocOnlineTest: the laboratory (on-line) exercise test.
#pragma once

#include "documents/DocTorviTest.h"

class CDocOnlineTest : public CDocTorviTest {
    DECLARE_DYNCREATE(CDocOnlineTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocOnlineTest();

protected:
    explicit CDocOnlineTest(const char* testKindKey);
};
