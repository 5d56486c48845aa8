/*
 * Wraps one key handle together with the access it was opened with and flags about its state. Open
 * or CreateSubKey must have succeeded before values are read or written. NoteOperation records the
 * kind of operation before the store is called, so the flag names a failed attempt too, while
 * Succeeded keeps the store's result for LastError.
 */
#include "RegistryKey.h"

#include <vector>

CRegistryKey::~CRegistryKey()
{
    Close();
}

bool CRegistryKey::Succeeded(LONG error)
{
    m_error = error;
    return error == ERROR_SUCCESS;
}

bool CRegistryKey::Open(HKEY base, const CString& subKey, REGSAM access)
{
    Close();
    // Noted after Close, which would otherwise leave LastClose as the last operation when a key
    // was open.
    NoteOperation(LastOpen);
    if (!base || access == 0)
        return Succeeded(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    if (!Succeeded(RegOpenKeyEx(base, subKey, 0, access, &key)))
        return false;
    m_key = key;
    m_access = access;
    m_flags = (m_flags & ~(Borrowed | Created)) | IsOpen;
    return true;
}

void CRegistryKey::Close()
{
    if (!(m_flags & IsOpen))
        return;
    NoteOperation(LastClose);
    if (!(m_flags & Borrowed))
        Succeeded(RegCloseKey(m_key));
    m_key = nullptr;
    // With IsOpen gone a second Close, such as the destructor's, returns at once and does not
    // close the handle twice.
    m_flags &= ~(IsOpen | Borrowed | Created);
}

bool CRegistryKey::QueryString(const CString& name, CString& value)
{
    NoteOperation(LastQuery);
    value.Empty();
    // A value that keeps growing (or lies about its size) cannot make the buffer grow forever.
    for (DWORD bytes = FirstStringBytes; bytes <= MaxStringBytes; bytes *= 2) {
        std::vector<char> buffer(bytes + 1, '\0');
        DWORD size = bytes;
        const LONG error = RegQueryValueEx(m_key, name, nullptr, &m_type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
        if (error == ERROR_MORE_DATA)
            continue;
        if (!Succeeded(error))
            return false;
        // The store call itself succeeded here, so LastError reports success and LastType shows
        // why the read failed.
        if (m_type != REG_SZ && m_type != REG_EXPAND_SZ && m_type != REG_MULTI_SZ)
            return false;
        value = CString(buffer.data()); // the extra byte ends a text stored without its zero
        return true;
    }
    return Succeeded(ERROR_MORE_DATA);
}

bool CRegistryKey::QueryDword(const CString& name, DWORD& value)
{
    NoteOperation(LastQuery);
    DWORD read = 0, size = sizeof(read);
    if (!Succeeded(RegQueryValueEx(m_key, name, nullptr, &m_type, reinterpret_cast<LPBYTE>(&read), &size)))
        return false;
    // Read into a local first, so a caller's default in 'value' survives a wrong type or size.
    if (m_type != REG_DWORD || size != sizeof(read))
        return false;
    value = read;
    return true;
}

bool CRegistryKey::SetValue(const CString& name, DWORD type, const void* data, DWORD size)
{
    NoteOperation(LastSet);
    return Succeeded(RegSetValueEx(m_key, name, 0, type, static_cast<const BYTE*>(data), size));
}

bool CRegistryKey::SetString(const CString& name, const CString& value)
{
    return SetValue(name, REG_SZ, static_cast<LPCTSTR>(value), DWORD(value.GetLength() + 1));
}

bool CRegistryKey::SetDword(const CString& name, DWORD value)
{
    return SetValue(name, REG_DWORD, &value, sizeof(value));
}

bool CRegistryKey::CreateSubKey(const CString& subKey, CRegistryKey& child)
{
    NoteOperation(LastCreate);
    child.Close();
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The result goes to this object's LastError, not to the child's; on failure the child stays
    // closed.
    if (!Succeeded(RegCreateKeyEx(m_key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, m_access, nullptr, &key,
                                  &disposition)))
        return false;
    child.m_key = key;
    child.m_access = m_access;
    child.m_flags = IsOpen | LastCreate | (disposition == REG_CREATED_NEW_KEY ? DWORD(Created) : 0);
    return true;
}

CString AppendPathComponent(const CString& path, LPCTSTR part)
{
    if (!part)
        return path;
    CString joined = path;
    // 'Software\' and 'Tombel' give 'Software\Tombel'; an empty path gives '\Tombel'.
    joined.TrimRight('\\');
    if (part[0] != '\\')
        joined += '\\';
    return joined + part;
}
