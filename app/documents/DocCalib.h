// CDocCalib: the base of the calibration documents. A calibration runs in its dialog: its window
// is kept out of sight, and a calibration does not count as a test in the application's state.
#pragma once

#include "documents/VamberDoc.h"

class CDialog;

class CDocCalib : public CVamberDoc {
    DECLARE_DYNAMIC(CDocCalib)
    DECLARE_MESSAGE_MAP()
public:
    // Sets the new-document flag and the application's document-open flag only.
    BOOL OnNewDocument() override;
    // The frame is hidden: the calibration shows its dialog.
    void ArrangeViews() override { HideFrame(); }

    virtual CDialog* CreateCalibDialog() { return nullptr; }
    virtual void TakeCalibrationResults() {}
    virtual void StoreCalibration() {}

protected:
    explicit CDocCalib(const char* testKindKey) : CVamberDoc(testKindKey) {}
};
