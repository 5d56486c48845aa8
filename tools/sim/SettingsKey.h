// One key of the settings store opened (created when missing) for the simulator programs, which
// point the system's serial ports and settings at the simulators.
#pragma once

#include "core/Registry.h"

#include <optional>
#include <string>

class CSettingsKey {
public:
    CSettingsKey(HKEY root, const std::string& path);
    ~CSettingsKey();
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;

    bool IsOpen() const { return m_key != nullptr; }
    std::optional<std::string> GetString(const char* name) const;
    std::optional<DWORD> GetNumber(const char* name) const;
    bool SetString(const char* name, const std::string& value);
    bool SetNumber(const char* name, DWORD value);
    void Delete(const char* name);

private:
    HKEY m_key = nullptr;
};
