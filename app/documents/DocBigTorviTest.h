// CDocBigTorviTest: the exercise test with ergometer control.
#pragma once

#include "documents/DocTorviTest.h"

class CDocBigTorviTest : public CDocTorviTest {
    DECLARE_DYNCREATE(CDocBigTorviTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocBigTorviTest();

protected:
    explicit CDocBigTorviTest(const char* testKindKey);
};
