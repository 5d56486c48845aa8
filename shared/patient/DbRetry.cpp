/*
 * Runs a database operation again for as long as it fails and the user wants to retry.
 */
#include "patient/DbRetry.h"

#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <algorithm>

int RetryDbOperation(UINT messageId, const std::function<int()>& operation, std::initializer_list<int> accepted)
{
    for (;;) {
        const int result = operation();
        // The list is checked first, so an accepted result shows no message.
        if (std::find(accepted.begin(), accepted.end(), result) != accepted.end() ||
            MsgBox(messageId, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return result;
    }
}
