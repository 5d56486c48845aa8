// CDlgPredicts: dialog "Predicts", the predicted values available for the patient: sixteen texts,
// four items of name, nominal value, lower and upper threshold.
#pragma once

#include "documents/dialogs/DlgTexts.h"

class CDlgPredicts : public CDlgTexts {
public:
    static constexpr int kTextCount = 16;
    explicit CDlgPredicts(CWnd* parent = nullptr);
};
