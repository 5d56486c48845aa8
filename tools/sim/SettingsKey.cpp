/*
 * Wraps one registry key, created if absent and closed on destruction. Reads give nullopt when the
 * value is missing, has another type or does not fit the buffer; writes return whether they
 * succeeded.
 */
#include "SettingsKey.h"

CSettingsKey::CSettingsKey(HKEY root, const std::string& path)
{
    // A null handle marks a key that could not be opened, which the destructor must not close.
    if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr) != ERROR_SUCCESS)
        m_key = nullptr;
}

CSettingsKey::~CSettingsKey()
{
    if (m_key)
        RegCloseKey(m_key);
}

std::optional<std::string> CSettingsKey::GetString(const char* name) const
{
    char buffer[1024] = {};
    // One byte of the zeroed buffer is held back, so the text ends in a null even when the stored
    // string has none.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    if (RegQueryValueEx(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return std::string(buffer);
}

std::optional<DWORD> CSettingsKey::GetNumber(const char* name) const
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueEx(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

bool CSettingsKey::SetString(const char* name, const std::string& value)
{
    // The size includes the terminating null, as REG_SZ data requires.
    return RegSetValueEx(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

bool CSettingsKey::SetNumber(const char* name, DWORD value)
{
    return RegSetValueEx(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

void CSettingsKey::Delete(const char* name) { RegDeleteValue(m_key, name); }
