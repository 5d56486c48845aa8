// What the engine's Configure needs from the user interface: the configuration dialog of the
// author list and the questions asked when the configuration is busy or cannot be stored.
#pragma once

#include "core/Types.h"

class CCheckArray;

class CPredictConfigureUi {
public:
    virtual ~CPredictConfigureUi() = default;
    // Shows the check-list dialog (variant 5, title string 41049) on 'authors', which the dialog
    // may reorder and switch; IDOK when the user confirmed, anything else leaves the engine as it was.
    virtual int RunDialog(CCheckArray& authors, UINT titleId) = 0;
    // Shows message messageId with Retry and Cancel (exclamation icon); true for Retry.
    virtual bool AskRetry(UINT messageId) = 0;
};
