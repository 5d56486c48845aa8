// The engine's configuration on screen: the author list in the "Configure" dialog (dragging and
// Reset allowed) and its questions in message boxes with Retry and Cancel.
#pragma once

#include "predict/PredictConfigureUi.h"

class CPredictConfigureDlg : public CPredictConfigureUi {
public:
    int RunDialog(CCheckArray& authors, UINT titleId) override;
    bool AskRetry(UINT messageId) override;
};
