// CFileFind: the framework's search of a folder for names matching a pattern. The wildcards '*'
// (any run of characters, none included) and '?' (one character) match the Windows-1250 name
// ignoring case, as the original file system does; "*.*" matches every name. The found entries are
// listed when the search starts, sorted by name ignoring case; "." and ".." come first when the
// pattern matches them, except in a drive's top folder, where the original has none.
#pragma once

#include "core/DateTime.h"
#include "core/FileSystem.h"
#include "core/String.h"
#include "core/Types.h"

#include <vector>

class CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind() = default;

    // Starts a search; a null pattern means "*.*" in the current folder. TRUE when anything matches.
    // As in the framework, FindNextFile must then be called to reach the first entry.
    BOOL FindFile(LPCTSTR pattern = nullptr, DWORD flags = 0);
    // Moves to the next entry; FALSE when that entry is the last one (it is still valid to read).
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    // The name without its extension.
    CString GetFileTitle() const;
    // The folder searched, ending in a backslash.
    CString GetRoot() const;
    ULONGLONG GetLength() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    BOOL IsReadOnly() const;
    BOOL IsHidden() const;
    BOOL GetLastWriteTime(FILETIME* time) const;
    // The time in local time, as the framework gives it.
    BOOL GetLastWriteTime(COleDateTime& time) const;

    // Wildcard match of a name against a pattern, ignoring case in the Windows-1250 code page.
    static bool MatchesPattern(const CString& name, const CString& pattern);

private:
    const FileSystem::FolderEntry* Current() const;

    CString m_root;
    std::vector<FileSystem::FolderEntry> m_found;
    int m_index = -1;
};
