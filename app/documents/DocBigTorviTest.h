// CDocBigTorviTest: the exercise test of the big-ergometer set-up: the ergometer is driven through
// its driver, the gas values get correction coefficients and the valve system is recorded. The base
// of the cardiac-output and O2/air tests.
#pragma once

#include "documents/DocTorviTest.h"

class CDocBigTorviTest : public CDocTorviTest {
    DECLARE_DYNCREATE(CDocBigTorviTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocBigTorviTest();

    // Asks the main window for the test's tool bar (182) when the test is new.
    void OnInitialFrameUpdate(CFrameWnd* pFrame) override;
    // Zeroes the unit and starts it with 33 (short frames) whatever the settings; a test that sets
    // the long-frames flag before gets 34.
    void StartMeasurement() override;
    void PrepareAcquisition() override;
    BOOL StopAcquisition() override;

protected:
    explicit CDocBigTorviTest(const char* testKindKey);
    BYTE GetStartCommand() const;
    void OnTestStart() override;
};
