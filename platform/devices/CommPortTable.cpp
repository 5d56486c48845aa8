/*
 * Resolves a serial port name to a host device path in two steps. PortNumber parses the name, and
 * DevicePath takes the number through the installed table, the settings store and the built-in
 * default, stopping at the first answer. At each stage an absent value means "ask the next", while
 * an empty string is an answer and ends the search. The installed table is one atomic pointer, and
 * CCommPortOverrides guards its own map with a lock.
 */
#include "devices/CommPortTable.h"

#include "core/CodePage.h"
#include "core/Registry.h"

#include <atomic>
#include <cstring>

void CCommPortOverrides::Set(int port, std::string path)
{
    std::lock_guard lock(m_lock);
    m_paths[port] = std::move(path);
}

void CCommPortOverrides::Remove(int port)
{
    std::lock_guard lock(m_lock);
    m_paths.erase(port);
}

std::optional<std::string> CCommPortOverrides::DevicePath(int port) const
{
    std::lock_guard lock(m_lock);
    auto it = m_paths.find(port);
    if (it == m_paths.end())
        return std::nullopt;
    // Returns a copy made under the lock, so a later Set or Remove cannot change the caller's
    // string.
    return it->second;
}

namespace CommPorts {

namespace {

std::atomic<const ICommPortTable*> g_table{nullptr};

std::optional<std::string> ConfiguredPath(int port)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    const std::string name = "COM" + std::to_string(port);
    char data[1024];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    LONG rc = RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    // Only a missing value lets DevicePath fall back; other failures, such as data over 1024
    // bytes, give the empty path.
    if (rc == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return std::string();
    std::string_view path(data, size);
    // The stored size may include the terminator, so the text is cut at the first NUL.
    path = path.substr(0, path.find('\0'));
    return CodePage::ToUtf8(path);
}

} // namespace

void SetTable(const ICommPortTable* table)
{
    g_table = table;
}

int PortNumber(LPCTSTR name)
{
    if (!name)
        return 0;
    if (std::strncmp(name, "\\\\.\\", 4) == 0)
        name += 4;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    // The tests stop at the first mismatch, so a name as short as "CO" is not read past its NUL.
    if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M')
        return 0;
    const char* digits = name + 3;
    // No leading zero: "COM0" and "COM01" are refused.
    if (*digits < '1' || *digits > '9')
        return 0;
    int n = 0;
    for (const char* p = digits; *p; ++p) {
        // Three digits at most, so n cannot overflow; "COM256" passes here and fails the range
        // test below.
        if (*p < '0' || *p > '9' || p - digits >= 3)
            return 0;
        n = n * 10 + (*p - '0');
    }
    return n <= 255 ? n : 0;
}

std::string DevicePath(int port)
{
    if (const ICommPortTable* table = g_table.load()) {
        if (auto path = table->DevicePath(port))
            return *path;
    }
    if (auto path = ConfiguredPath(port))
        return *path;
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace CommPorts
