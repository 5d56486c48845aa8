// How the patient dialogs run a database operation: while its result is not one of the accepted
// ones and the user answers Retry to the failure message, it runs again.
#pragma once

#include "core/Types.h"

#include <functional>
#include <initializer_list>

// The last result of 'operation'.
int RetryDbOperation(UINT messageId, const std::function<int()>& operation, std::initializer_list<int> accepted);
