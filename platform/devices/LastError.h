// The calling thread's last error code, as the system's API functions leave it, and the error codes
// the device functions set. Kept per thread so that a device thread's failure never shows up as the
// interface thread's error.
#pragma once

#include "core/Types.h"

DWORD GetLastError();
void SetLastError(DWORD error);

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_GEN_FAILURE 31u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_OPERATION_ABORTED 995u
#define ERROR_IO_DEVICE 1117u
#define ERROR_DEVICE_NOT_CONNECTED 1167u
#endif

// The error code that stands for a host errno value.
DWORD ErrorFromErrno(int err);
