// The registry functions of the system, over the per-user settings store (SettingsStore.h).
// Keys are reached from the predefined roots HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE (the latter a
// second tree in the same per-user file, so it needs no administrator); subkey paths separate
// levels by backslashes. Key and value names match ignoring case (Windows-1250 letters included)
// and keep the case they were created with. Results are the system's error codes (LastError.h).
#pragma once

#include "core/LastError.h"
#include "core/String.h"
#include "core/Types.h"

#include <cstdint>
#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using PFILETIME = FILETIME*;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights of a key handle.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Limits of names and data, as the original enforces them (names in characters).
constexpr DWORD REG_MAX_KEY_NAME = 255;
constexpr DWORD REG_MAX_VALUE_NAME = 16383;
constexpr DWORD REG_MAX_DATA = 1024 * 1024;
constexpr DWORD REG_MAX_DEPTH = 512;

// Opens subKey below key, creating every missing level; *disposition tells which happened.
// Creating needs KEY_CREATE_SUB_KEY on 'key'. Class, options and security are ignored.
LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD reserved, LPTSTR keyClass, DWORD options, REGSAM access,
                    LPVOID security, PHKEY result, LPDWORD disposition);
// Opens an existing key; a null or empty subKey opens a new handle to 'key' itself.
LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
// Every change is committed when its call returns; this only checks the handle.
LONG RegFlushKey(HKEY key);

// Reads a value (null or "" name: the key's default value). With data null and size non-null only
// the size is given; a buffer smaller than the value gives ERROR_MORE_DATA and the size needed.
LONG RegQueryValueEx(HKEY key, LPCTSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// Writes a value of 'size' bytes; the bytes are kept exactly as given.
LONG RegSetValueEx(HKEY key, LPCTSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, LPCTSTR name);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise), with its values.
LONG RegDeleteKey(HKEY key, LPCTSTR subKey);
// Deletes subKey with everything below it; with a null or empty subKey, everything below 'key'
// (its values and subkeys) while the key itself stays.
LONG RegDeleteTree(HKEY key, LPCTSTR subKey);

// The index-th subkey (0-based, in name order ignoring case). nameLength: in, the buffer size in
// characters with the terminating zero; out, the name's length without it. ERROR_NO_MORE_ITEMS
// past the last one.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPTSTR name, LPDWORD nameLength, LPDWORD reserved, LPTSTR keyClass,
                  LPDWORD classLength, PFILETIME lastWrite);
// The index-th value (0-based, in the order the values were first set), with the size protocol of
// RegQueryValueEx for its data.
LONG RegEnumValue(HKEY key, DWORD index, LPTSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD size);
// Counts and longest lengths (names in characters without the terminating zero, data in bytes).
LONG RegQueryInfoKey(HKEY key, LPTSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                     LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                     LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME lastWrite);

namespace Registry {

// Host path of the settings database in use.
std::string DatabasePath();
// When the settings database was damaged and set aside at this start, the file it was moved to
// (for the application to tell the user); empty when nothing happened.
CString SetAsideNotice();
// Closes the database and every open key handle; the next call opens it again from the
// environment. For the end of a program and for tests that switch databases.
void Close();

} // namespace Registry
