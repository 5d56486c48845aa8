// CDocOnlineTest: the laboratory (on-line) exercise test.
#pragma once

#include "documents/DocTorviTest.h"

class CDocOnlineTest : public CDocTorviTest {
    DECLARE_DYNCREATE(CDocOnlineTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocOnlineTest();

    // The test conditions into the measuring unit's first free memory record ("FieldTestFlashRecord");
    // FALSE after message 36123 (memory full), 36003 (no answer) or 37500 (wrong echo).
    BOOL SendTestConditions();

protected:
    explicit CDocOnlineTest(const char* testKindKey);
};
