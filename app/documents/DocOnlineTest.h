// CDocOnlineTest: the laboratory test. The measuring unit stays connected during the whole test,
// by cable or by radio ("Radio System"); the load comes from the phase programme or the ergometer.
#pragma once

#include "documents/DocTorviTest.h"

class CDocOnlineTest : public CDocTorviTest {
    DECLARE_DYNCREATE(CDocOnlineTest)
    DECLARE_MESSAGE_MAP()
public:
    CDocOnlineTest();

    // Asks the main window for the test's tool bar (180) when the test is new.
    void OnInitialFrameUpdate(CFrameWnd* pFrame) override;
    // Stops and zeroes the unit and starts it with 11, 12, 33 or 34 (radio, long frames).
    void StartMeasurement() override;
    void PrepareAcquisition() override;
    BOOL StopAcquisition() override;
    // The unit's start command of this test: 11 by radio, 33 by cable, plus 1 for long frames.
    BYTE GetStartCommand() const;

    int m_bRadioTestStarted = 0;

    // The test conditions into the measuring unit's first free memory record ("FieldTestFlashRecord");
    // FALSE after message 36123 (memory full), 36003 (no answer) or 37500 (wrong echo).
    BOOL SendTestConditions();

protected:
    void OnTestStart() override;
};
