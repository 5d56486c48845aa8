/*
 * Keeps a fixed number of places for file names, empty places included, and carries them between
 * the profile and a menu. ReadList fills the places, Add and Remove shift names among them without
 * changing their number, and WriteList stores them. UpdateMenu turns the filled places into menu
 * items whose command numbers follow the place.
 */
#include "ui/RecentFileList.h"

#include "core/WinApp.h"
#include "core/WinStyles.h"
#include "ui/CmdTarget.h"
#include "ui/Menu.h"

#include <algorithm>

// All places exist from the start, as empty names. A negative size gives no places, and Add then
// does nothing.
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nStart(nStart), m_nMaxDisplayLength(nMaxDispLen), m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat), m_arrNames(size_t(std::max(nSize, 0)))
{}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (m_arrNames.empty() || !lpszPathName || !*lpszPathName)
        return;
    CString name = lpszPathName;
    auto found = std::find(m_arrNames.begin(), m_arrNames.end(), name);
    // The entries before the file (or all but the last) move down one place.
    auto last = found != m_arrNames.end() ? found : m_arrNames.end() - 1;
    // With A B C D on the list, adding C moves A and B down and gives C A B D. Adding E moves A, B
    // and C down over D and gives E A B C.
    std::move_backward(m_arrNames.begin(), last, last + 1);
    m_arrNames.front() = name;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return;
    m_arrNames.erase(m_arrNames.begin() + nIndex);
    // An empty name refills the end, because GetSize counts places, not files.
    m_arrNames.emplace_back();
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < GetSize(); ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        // An entry missing from the profile reads as empty and overwrites what the place held
        // before.
        m_arrNames[size_t(i)] = app->GetProfileString(m_strSectionName, entry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // The section is written anew, so that entries of a longer list do not stay behind.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < GetSize(); ++i) {
        if (m_arrNames[size_t(i)].IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        app->WriteProfileString(m_strSectionName, entry, m_arrNames[size_t(i)]);
    }
}

CString CRecentFileList::GetDisplayName(int nIndex) const
{
    const CString& path = m_arrNames.at(size_t(nIndex));
    if (path.GetLength() <= m_nMaxDisplayLength)
        return path;
    // The last separator of either kind counts. With a limit of 30, the 36 characters of
    // C:\data\projects\reports\summary.txt become ...\summary.txt. Without a separator both
    // searches give -1, and Mid(0) keeps the whole text.
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return "...\\" + path.Mid(slash + 1);
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    const UINT first = UINT(ID_FILE_MRU_FILE1) + m_nStart;
    const bool empty = std::all_of(m_arrNames.begin(), m_arrNames.end(), [](const CString& n) { return n.IsEmpty(); });
    CMenu* menu = pCmdUI->m_pMenu;
    if (!menu) {
        pCmdUI->Enable(!empty);
        return;
    }
    // The entries shown last time go; the new ones take the place of the first.
    for (int i = 0; i < GetSize(); ++i)
        menu->DeleteMenu(first + UINT(i), MF_BYCOMMAND);
    UINT at = pCmdUI->m_nIndex;
    if (empty) {
        menu->InsertMenu(at, MF_BYPOSITION | MF_STRING | MF_GRAYED, first, "Recent File");
        pCmdUI->m_nIndexMax = at + 1;
        pCmdUI->Enable(FALSE);
        return;
    }
    for (int i = 0; i < GetSize(); ++i) {
        if (m_arrNames[size_t(i)].IsEmpty())
            continue;
        CString text;
        // Number and command both come from the place i, so a skipped empty place leaves a gap in
        // them and the command still leads back to its entry.
        text.Format("&%d %s", i + 1, GetDisplayName(i).GetString());
        menu->InsertMenu(at++, MF_BYPOSITION | MF_STRING, first + UINT(i), text);
    }
    pCmdUI->m_nIndexMax = at;
    pCmdUI->Enable(TRUE);
}
