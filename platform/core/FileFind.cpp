/*
 * Searches a folder by listing it once and then walking the matches with an index. FindFile splits
 * the pattern into m_root and a mask and fills m_found; FindNextFile moves m_index, which starts
 * at -1, and the getters read the entry through Current(), giving empty, zero or FALSE results
 * when there is none. As the matches are a snapshot, later changes in the folder do not show until
 * the next FindFile.
 */
#include "core/FileFind.h"

#include "core/CodePage.h"
#include "core/LastError.h"
#include "core/Paths.h"

#include <ctime>
#include <filesystem>

namespace {

bool SameLetter(char a, char b)
{
    // The casts keep letters from 0x80 up from arriving as negative numbers where char is signed.
    return CodePage::ToLower(static_cast<unsigned char>(a)) == CodePage::ToLower(static_cast<unsigned char>(b));
}

// A drive's top folder ("C:\") has no "." and ".." entries in the original.
bool IsDriveTop(const CString& root)
{
    // Relies on FindFile having turned slashes into backslashes before.
    return root.GetLength() == 3 && root[1] == ':' && root[2] == '\\';
}

// Day number from 1970-01-01 of a civil date (proleptic Gregorian calendar).
long long DaysFromCivil(int y, int m, int d)
{
    // January and February count as months 11 and 12 of the year before, which puts the leap day
    // at the year's end.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The framework's date number (days from 1899-12-30) of a host time, in local time.
DATE DateFromUnixLocal(time_t seconds, long nanoseconds)
{
    std::tm local {};
    localtime_r(&seconds, &local);
    long long days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    double dayFraction = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + nanoseconds / 1e9) / 86400.0;
    // 25569 is the number of days from 1899-12-30 to 1970-01-01, so 1970-01-02 06:00 local time
    // gives 25570.25.
    return double(days + 25569) + dayFraction;
}

} // namespace

bool CFileFind::MatchesPattern(const CString& name, const CString& pattern)
{
    // Matched letter by letter, this pattern would demand a dot and miss names such as "README".
    if (pattern == "*.*")
        return true;
    const std::string& n = name.str();
    const std::string& p = pattern.str();
    // Greedy match with one back-track point: the last '*' seen.
    size_t i = 0, j = 0, starP = std::string::npos, starN = 0;
    // With "*ab" and "abab" the star first takes nothing and "ab" uses up the pattern with half
    // the name left. The match then goes back to just after the star with one more letter given to
    // it, until "ab" falls on the end of the name.
    while (i < n.size()) {
        if (j < p.size() && (p[j] == '?' || (p[j] != '*' && SameLetter(p[j], n[i])))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == '*') {
            starP = j++;
            starN = i;
        } else if (starP != std::string::npos) {
            j = starP + 1;
            i = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing; anything else left over means the name was too
    // short.
    while (j < p.size() && p[j] == '*')
        ++j;
    return j == p.size();
}

BOOL CFileFind::FindFile(LPCTSTR pattern, DWORD)
{
    // Drops the former matches and sets m_index back to -1, even if the new search then fails.
    Close();
    CString full(pattern ? pattern : "*.*");
    int slash = std::max(full.ReverseFind('\\'), full.ReverseFind('/'));
    if (slash < 0 && full.GetLength() >= 2 && full[1] == ':')
        slash = 1; // "C:name"
    // "C:\data\*.txt" splits into the root "C:\data\" and the mask "*.txt". "C:name" is searched
    // as "name" in "C:\".
    CString mask = full.Mid(slash + 1);
    if (slash >= 0) {
        m_root = full.Left(slash + 1);
        if (m_root.Right(1) != "\\" && m_root.Right(1) != "/")
            m_root += '\\';
    } else {
        std::error_code ec;
        m_root = Paths::FromHost(std::filesystem::current_path(ec).string()) + "\\";
    }
    m_root.Replace('/', '\\');

    std::vector<FileSystem::FolderEntry> entries;
    // A pattern ending in a separator has an empty mask and fails. Only that case sets the error
    // here, because ListFolder has already set its own.
    if (mask.IsEmpty() || !FileSystem::ListFolder(m_root, entries)) {
        if (mask.IsEmpty())
            SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // ListFolder leaves out "." and "..", so they are added here, ahead of its sorted entries.
    if (!IsDriveTop(m_root)) {
        for (const char* dots : {".", ".."}) {
            if (MatchesPattern(dots, mask)) {
                FileSystem::FolderEntry e;
                e.name = dots;
                e.isDirectory = true;
                m_found.push_back(e);
            }
        }
    }
    for (auto& e : entries)
        if (MatchesPattern(e.name, mask))
            m_found.push_back(std::move(e));
    if (m_found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    // With three matches the calls return TRUE, TRUE, FALSE while m_index goes 0, 1, 2, so a loop
    // must also handle the entry reached by the FALSE. A fourth call leaves m_index at 2.
    if (m_index + 1 >= int(m_found.size())) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ++m_index;
    if (m_index + 1 < int(m_found.size()))
        return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

void CFileFind::Close()
{
    m_found.clear();
    m_root.Empty();
    m_index = -1;
}

const FileSystem::FolderEntry* CFileFind::Current() const
{
    // The pointer goes into m_found, so it holds only until the next FindFile or Close.
    return m_index >= 0 && m_index < int(m_found.size()) ? &m_found[size_t(m_index)] : nullptr;
}

CString CFileFind::GetFileName() const
{
    const auto* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const
{
    const auto* e = Current();
    return e ? m_root + e->name : CString();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const
{
    // Empty until FindNextFile has reached an entry, although m_root is set earlier.
    return Current() ? m_root : CString();
}

ULONGLONG CFileFind::GetLength() const
{
    const auto* e = Current();
    return e ? e->length : 0;
}

BOOL CFileFind::IsDirectory() const
{
    const auto* e = Current();
    return e && e->isDirectory;
}

BOOL CFileFind::IsDots() const
{
    const auto* e = Current();
    return e && e->isDirectory && (e->name == "." || e->name == "..");
}

BOOL CFileFind::IsReadOnly() const
{
    const auto* e = Current();
    return e && e->isReadOnly;
}

BOOL CFileFind::IsHidden() const
{
    const auto* e = Current();
    // The host keeps no hidden flag, so a leading dot stands for it.
    return e && !IsDots() && e->name.GetLength() > 1 && e->name[0] == '.';
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const
{
    const auto* e = Current();
    if (!e || !time)
        return FALSE;
    *time = e->lastWrite;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(COleDateTime& time) const
{
    FILETIME ft;
    if (!GetLastWriteTime(&ft))
        return FALSE;
    unsigned long long ticks = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // Takes off the 100 ns ticks from 1601 to 1970, undoing FileTimeFromUnix.
    long long unixTicks = (long long)ticks - 116444736000000000LL;
    time_t seconds = time_t(unixTicks / 10000000);
    long nanos = long(unixTicks % 10000000) * 100;
    // Division rounds toward zero, so times before 1970 leave a negative rest: -5000000 ticks give
    // 0 seconds and -500000000 ns, which becomes -1 second and 500000000 ns.
    if (nanos < 0) {
        --seconds;
        nanos += 1000000000;
    }
    time = COleDateTime(DateFromUnixLocal(seconds, nanos));
    return TRUE;
}
