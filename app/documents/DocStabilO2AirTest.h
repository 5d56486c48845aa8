// CDocStabilO2AirTest: the test with an O2/air-stabilised inhaled mixture.
#pragma once

#include "documents/DocBigTorviTest.h"

class CDocStabilO2AirTest : public CDocBigTorviTest {
    DECLARE_DYNCREATE(CDocStabilO2AirTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocStabilO2AirTest();

protected:
    explicit CDocStabilO2AirTest(const char* testKindKey);
};
