// CDocOfflineTest: the field test, recorded in the measuring unit's memory.
#pragma once

#include "documents/DocTorviTest.h"

class CDocOfflineTest : public CDocTorviTest {
    DECLARE_DYNCREATE(CDocOfflineTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocOfflineTest();

protected:
    explicit CDocOfflineTest(const char* testKindKey);
};
