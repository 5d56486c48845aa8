// CRecentFileList: the files opened last, newest first, as the File menu lists them. The list is
// kept in the application's profile as the framework keeps it: section "Recent File List", entries
// "File1" .. "FileN" ("File%d"), only the non-empty ones.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <vector>

class CCmdUI;

class CRecentFileList {
public:
    // nStart: the number of the first menu entry; lpszEntryFormat: the entry name with %d for
    // its number (counted from 1); nSize: how many files the list keeps.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 30);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return int(m_arrNames.size()); }
    // Entry nIndex (0 = newest); empty for a free place.
    const CString& operator[](int nIndex) const { return m_arrNames.at(size_t(nIndex)); }

    // Puts the file first; a file that is on the list already moves up, the oldest falls off.
    virtual void Add(LPCTSTR lpszPathName);
    // Takes entry nIndex off; the later ones move up.
    virtual void Remove(int nIndex);

    // The update of the menu item ID_FILE_MRU_FILE1 (m_nStart + ID_FILE_MRU_FILE1 here): the item
    // and the list's earlier items are replaced by one item "&1 name" per file, or by the grey
    // placeholder "Recent File" when the list is empty.
    virtual void UpdateMenu(CCmdUI* pCmdUI);
    // The text the menu shows for entry nIndex: the path, or "...\" and the file name when the
    // path is longer than m_nMaxDisplayLength.
    CString GetDisplayName(int nIndex) const;

    // Through the application's profile (AfxGetApp); nothing without an application object.
    virtual void ReadList();
    virtual void WriteList();

    UINT m_nStart;
    int m_nMaxDisplayLength;
    CString m_strSectionName;
    CString m_strEntryFormat;

protected:
    std::vector<CString> m_arrNames;
};
