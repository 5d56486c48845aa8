// Pelvar's settings in the user's store under "SOFTWARE\Kelm\Pelvar": the program started on a
// patient datum ("Execute Program Name", held in 20 bytes) and its folder ("Execute Program
// Path", 30 bytes), and "Permitted Sender", the one program (by absolute path) whose data Pelvar
// takes; empty takes every program of the user.
#pragma once

#include "core/Registry.h"
#include "core/String.h"

class CPelvarSettings {
public:
    static constexpr const char* Key = "SOFTWARE\\Kelm\\Pelvar";
    static constexpr const char* NameValue = "Execute Program Name";
    static constexpr const char* FolderValue = "Execute Program Path";
    static constexpr const char* PermittedSenderValue = "Permitted Sender";
    static constexpr DWORD NameBytes = 20;
    static constexpr DWORD FolderBytes = 30;
    // Defaults of a newly created key: the program is Vamber, in the maker's folder.
    static constexpr const char* DefaultName = "Vamber";
    static constexpr const char* DefaultFolder = "C:\\Kelm";

    CPelvarSettings();
    ~CPelvarSettings();
    CPelvarSettings(const CPelvarSettings&) = delete;
    CPelvarSettings& operator=(const CPelvarSettings&) = delete;

    // Creates or opens the key; a new key keeps the defaults, an existing one gives its values.
    // A value that is missing, or longer than its buffer, leaves what the buffer holds.
    void ReadProgramSettings();
    // Writes the name and the folder back and closes the key.
    BOOL WriteProgramSettings();

    CString ProgramName() const { return CString(m_name); }
    CString ProgramFolder() const { return CString(m_folder); }
    // Data are taken only from the permitted sender once the value is set (and not empty).
    bool SenderRestricted() const { return m_senderRestricted; }
    const CString& PermittedSender() const { return m_permittedSender; }

private:
    static void ReadValue(HKEY key, const char* value, char* buffer, DWORD bytes);
    void ReadPermittedSender(HKEY key);

    HKEY m_nameKey = nullptr;
    HKEY m_folderKey = nullptr;
    char m_name[NameBytes] = {};
    char m_folder[FolderBytes] = {};
    bool m_senderRestricted = false;
    CString m_permittedSender;
};
