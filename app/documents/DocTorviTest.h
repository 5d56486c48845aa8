// CDocTorviTest: the base of the exercise tests; they detect breaths.
#pragma once

#include "documents/VamberDoc.h"

class CDocTorviTest : public CVamberDoc {
    DECLARE_DYNAMIC(CDocTorviTest)
    DECLARE_MESSAGE_MAP()
protected:
    explicit CDocTorviTest(const char* testKindKey);
};
