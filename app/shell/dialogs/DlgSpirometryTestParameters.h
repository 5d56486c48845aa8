// CDlgSpirometryTestParameters: dialog "Spirometry test parameters", from which the user runs one
// of the spirometry program's three tests (spirometry, flow-volume, MVV) with the measuring unit
// readied for it and handed back afterwards.
#pragma once

#include "ui/Dialog.h"

class CDlgSpirometryTestParameters : public CDialog {
public:
    explicit CDlgSpirometryTestParameters(CWnd* parent = nullptr);

protected:
    void OnMakeSpiro();
    void OnMakeFlowVolume();
    void OnMakeMVV();

    DECLARE_MESSAGE_MAP()

private:
    // Readies the unit (when "Aplication Type" says it takes part), runs the test 'testId' in the
    // spirometry program for the current patient, then gives the unit back to the program.
    void MakeTest(const char* testId);
    // The unit's serial link sends its end request: the unit leaves the spirometry test.
    static void ReleaseUnit();
};
