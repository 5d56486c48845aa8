// A key of the settings store, opened or created by path and closed with the object; the
// settings routines read and write their values through it.
#pragma once

#include "core/Registry.h"
#include "core/String.h"

class CRegistryKey {
public:
    // Flags: whether the key is open, whether its handle is borrowed (not closed here), whether it
    // was newly created, and which operation ran last.
    enum Flag : DWORD {
        IsOpen = 1,
        Borrowed = 2,
        Created = 4,
        LastOpen = 0x100,
        LastClose = 0x200,
        LastQuery = 0x400,
        LastSet = 0x800,
        LastCreate = 0x1000,
        LastOperations = LastOpen | LastClose | LastQuery | LastSet | LastCreate,
    };
    // A string value is read with a buffer that starts at this size and doubles up to the bound.
    static constexpr DWORD FirstStringBytes = 260;
    static constexpr DWORD MaxStringBytes = 64 * 1024;

    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens 'subKey' below 'base' (closing a key already open); fails for a null base or access 0.
    bool Open(HKEY base, const CString& subKey, REGSAM access = KEY_READ);
    void Close();
    // A string value (REG_SZ, REG_EXPAND_SZ or REG_MULTI_SZ); any other type or an error empties
    // 'value' and fails.
    bool QueryString(const CString& name, CString& value);
    // A 4-byte REG_DWORD value; anything else leaves 'value' and fails.
    bool QueryDword(const CString& name, DWORD& value);
    bool SetValue(const CString& name, DWORD type, const void* data, DWORD size);
    // Writes the text with its terminating zero.
    bool SetString(const CString& name, const CString& value);
    bool SetDword(const CString& name, DWORD value);
    // Creates or opens 'subKey' with this key's access into 'child'.
    bool CreateSubKey(const CString& subKey, CRegistryKey& child);

    HKEY Handle() const { return m_key; }
    LONG LastError() const { return m_error; }
    DWORD LastType() const { return m_type; }
    DWORD Flags() const { return m_flags; }

private:
    void NoteOperation(Flag operation) { m_flags = (m_flags & ~LastOperations) | operation; }
    bool Succeeded(LONG error);

    HKEY m_key = nullptr;
    REGSAM m_access = KEY_READ;
    LONG m_error = 0;
    DWORD m_type = REG_NONE;
    DWORD m_flags = 0;
};

// 'path' with 'part' appended as its next level: trailing backslashes of the path go, one
// backslash separates them (none added when 'part' starts with one). A null part adds nothing.
CString AppendPathComponent(const CString& path, LPCTSTR part);
