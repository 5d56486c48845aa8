// CDocTestFromDevice: a test read back from the measuring unit's memory.
#pragma once

#include "documents/DocOfflineTest.h"

class CDocTestFromDevice : public CDocOfflineTest {
    DECLARE_DYNCREATE(CDocTestFromDevice)
    DECLARE_MESSAGE_MAP()
public:
    CDocTestFromDevice();

protected:
    explicit CDocTestFromDevice(const char* testKindKey);
};
