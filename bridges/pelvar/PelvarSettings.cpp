/*
 * Loads the program name, folder and permitted sender from the user's registry into fixed buffers
 * and a string, and writes name and folder back. ReadProgramSettings must come first, because it
 * opens the two key handles that WriteProgramSettings uses and then closes; the destructor closes
 * whatever is still open.
 */
#include "PelvarSettings.h"

#include <algorithm>
#include <cstring>
#include <vector>

CPelvarSettings::CPelvarSettings()
{
    // The buffers start zeroed and the last byte is never copied to, so the text stays terminated.
    std::strncpy(m_name, DefaultName, NameBytes - 1);
    std::strncpy(m_folder, DefaultFolder, FolderBytes - 1);
}

CPelvarSettings::~CPelvarSettings()
{
    if (m_nameKey)
        RegCloseKey(m_nameKey);
    if (m_folderKey)
        RegCloseKey(m_folderKey);
}

void CPelvarSettings::ReadValue(HKEY key, const char* value, char* buffer, DWORD bytes)
{
    // Reading into a scratch buffer keeps the caller's default intact when the value is missing,
    // too long or not a string.
    std::vector<char> read(bytes, '\0');
    DWORD size = bytes, type = 0;
    if (RegQueryValueEx(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(read.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return;
    // The stored text may lack its terminating zero; the buffer always keeps one.
    read[std::min<DWORD>(size, bytes - 1)] = '\0';
    std::memcpy(buffer, read.data(), bytes);
}

void CPelvarSettings::ReadProgramSettings()
{
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, Key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &m_nameKey, &disposition) != ERROR_SUCCESS) {
        m_nameKey = nullptr;
        return;
    }
    // Taken before the second call below, which finds the key already there and overwrites
    // disposition.
    const bool created = disposition == REG_CREATED_NEW_KEY;
    if (!created)
        ReadValue(m_nameKey, NameValue, m_name, NameBytes);
    if (RegCreateKeyEx(HKEY_CURRENT_USER, Key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &m_folderKey, &disposition) != ERROR_SUCCESS) {
        m_folderKey = nullptr;
        return;
    }
    if (!created)
        ReadValue(m_folderKey, FolderValue, m_folder, FolderBytes);

    ReadPermittedSender(m_folderKey);
}

void CPelvarSettings::ReadPermittedSender(HKEY key)
{
    DWORD size = 0, type = 0;
    // A stored empty string has size 1, its terminating zero alone, and so does not restrict.
    m_senderRestricted = RegQueryValueEx(key, PermittedSenderValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
                         size > 1;
    if (!m_senderRestricted || type != REG_SZ)
        return; // a value of another type restricts to no program at all
    // The extra zero byte ends the text even if it was stored without one. Should the second read
    // fail, the restriction stays on with an empty sender name.
    std::vector<char> text(size + 1, '\0');
    if (RegQueryValueEx(key, PermittedSenderValue, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) ==
        ERROR_SUCCESS)
        m_permittedSender = text.data();
}

BOOL CPelvarSettings::WriteProgramSettings()
{
    bool written = m_nameKey && m_folderKey;
    if (written) {
        written = RegSetValueEx(m_nameKey, NameValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_name),
                                DWORD(std::strlen(m_name) + 1)) == ERROR_SUCCESS;
        // The test of written stands last, so the folder is still written when the name failed.
        written = RegSetValueEx(m_folderKey, FolderValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_folder),
                                DWORD(std::strlen(m_folder) + 1)) == ERROR_SUCCESS && written;
    }
    // Clearing the handles keeps the destructor from closing them twice; another write without a
    // new read returns FALSE.
    for (HKEY* key : {&m_nameKey, &m_folderKey})
        if (*key) {
            RegCloseKey(*key);
            *key = nullptr;
        }
    return written;
}
