// CDocCOTest: cardiac output by CO2 rebreathing.
#pragma once

#include "documents/DocBigTorviTest.h"

class CDocCOTest : public CDocBigTorviTest {
    DECLARE_DYNCREATE(CDocCOTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocCOTest();

protected:
    explicit CDocCOTest(const char* testKindKey);
};
