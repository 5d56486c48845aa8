// The FTDI D2XX calls the system makes, over the installed FTDI backend (FtdiBackend.h).
// Handles are numbers of this module's table of open devices; a stale handle gives FT_INVALID_HANDLE.
#pragma once

#include "core/Types.h"

using FT_STATUS = ULONG;
using FT_HANDLE = void*;

enum : ULONG {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_OTHER_ERROR = 18,
};

// How FT_OpenEx finds the device.
#define FT_OPEN_BY_SERIAL_NUMBER 1
#define FT_OPEN_BY_DESCRIPTION 2
#define FT_OPEN_BY_LOCATION 4

#define FT_FLAGS_OPENED 1
#define FT_FLAGS_HISPEED 2

struct FT_DEVICE_LIST_INFO_NODE {
    ULONG Flags;
    ULONG Type;
    ULONG ID;
    DWORD LocId;
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};

// Only FT_OPEN_BY_DESCRIPTION is supported (arg: the description, a C string).
FT_STATUS FT_OpenEx(LPVOID arg, DWORD flags, FT_HANDLE* handle);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, ULONG readTimeoutMs, ULONG writeTimeoutMs);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, BYTE ms);
// Takes a snapshot of the attached devices and gives their count.
FT_STATUS FT_CreateDeviceInfoList(DWORD* count);
// Copies the snapshot's nodes into 'list' (room for *count nodes; *count becomes the number copied).
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* list, DWORD* count);
FT_STATUS FT_Write(FT_HANDLE handle, LPVOID buffer, DWORD toWrite, DWORD* written);
FT_STATUS FT_Read(FT_HANDLE handle, LPVOID buffer, DWORD toRead, DWORD* read);
