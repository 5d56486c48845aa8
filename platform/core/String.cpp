/*
 * Implements the string operations over one std::string of single-byte characters, so every index
 * and length counts bytes. Extraction and editing clamp positions to the string instead of
 * failing, and searches return -1 when nothing is found. Letter case and conversions go through
 * CodePage, while white space and number formats follow the "C" locale. Two protocols span several
 * calls: Tokenize keeps its progress in the caller's index, and GetBuffer is followed by
 * ReleaseBuffer to settle the length after direct writing.
 */
#include "core/String.h"

#include "core/CodePage.h"
#include "core/Resources.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

// The "C" locale, used for every numeric formatting whatever the process's locale.
locale_t CLocale()
{
    // Made once, on first use, and kept for the life of the process, as any thread may be
    // formatting with it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// strchr also matches the terminator, so NUL is ruled out first; otherwise it would belong to
// every set. A null set contains nothing.
bool InSet(const char* set, char c) { return set && c != '\0' && std::strchr(set, c) != nullptr; }

bool IsSpace(char c)
{
    // White space of the "C" locale; the code page's non-breaking space (0xA0) is not trimmed.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

CString CString::FromUtf8(std::string_view utf8) { return CString(CodePage::FromUtf8(utf8)); }
CString CString::FromUtf16(std::u16string_view utf16) { return CString(CodePage::FromUtf16(utf16)); }
std::string CString::ToUtf8() const { return CodePage::ToUtf8(m_s); }
std::u16string CString::ToUtf16() const { return CodePage::ToUtf16(m_s); }

int CString::Compare(const char* s) const
{
    // strcmp promises only a sign, so the result is reduced to -1, 0 or 1. Null compares as an
    // empty string.
    int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    // Unsigned, so that bytes from 0x80 up index the code page properly and sort after ASCII.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
    for (;; ++a, ++b) {
        unsigned char ca = CodePage::ToLower(*a), cb = CodePage::ToLower(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Equal and zero means both strings ended together; a shorter string has already differed
        // here by its NUL.
        if (ca == 0)
            return 0;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    first = Clamp(first, 0, GetLength());
    // Limited to what remains after the clamped start: on "abcdef", Mid(4, 10) gives count 2 and
    // "ef", and Mid(9, 1) gives first 6, count 0 and an empty string.
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const { return CString(m_s.substr(0, size_t(Clamp(count, 0, GetLength())))); }

CString CString::Right(int count) const
{
    count = Clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - size_t(count)));
}

CString CString::SpanIncluding(const char* set) const
{
    // A null set matches no byte, so the result is empty here but the whole string in
    // SpanExcluding.
    size_t n = 0;
    while (n < m_s.size() && InSet(set, m_s[n]))
        ++n;
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const
{
    size_t n = 0;
    while (n < m_s.size() && !InSet(set, m_s[n]))
        ++n;
    return CString(m_s.substr(0, n));
}

int CString::Find(char c, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = m_s.find(c, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the search for a character, start may equal the length: an empty 'sub' is found
    // there, so Find("", 3) on "abc" returns 3.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t p = m_s.find(sub, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char c) const
{
    size_t p = m_s.rfind(c);
    return p == std::string::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* set) const
{
    for (size_t i = 0; i < m_s.size(); ++i)
        if (InSet(set, m_s[i]))
            return int(i);
    return -1;
}

int CString::Replace(char oldChar, char newChar)
{
    int n = 0;
    if (oldChar == newChar) // nothing changes, so nothing counts as replaced
        return 0;
    for (char& c : m_s)
        if (c == oldChar) {
            c = newChar;
            ++n;
        }
    return n;
}

int CString::Replace(const char* oldText, const char* newText)
{
    // An empty search text would match without advancing 'pos', and the loop would never end.
    if (!oldText || !*oldText)
        return 0;
    std::string from(oldText), to(newText ? newText : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t p = m_s.find(from, pos);
        if (p == std::string::npos)
            break;
        out.append(m_s, pos, p - pos);
        out += to;
        // Continues after the match in the source, so inserted text is not searched again:
        // replacing "aa" by "a" in "aaa" gives "aa" and returns 1.
        pos = p + from.size();
        ++n;
    }
    // Without a match m_s is left untouched; otherwise the tail after the last match still has to
    // be copied.
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char c)
{
    size_t before = m_s.size();
    // std::remove only moves the kept bytes forward; erase then cuts off the leftover end.
    m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
    return int(before - m_s.size());
}

int CString::Insert(int index, char c)
{
    // A negative index inserts at the front, one past the end appends.
    m_s.insert(size_t(Clamp(index, 0, GetLength())), 1, c);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    if (s)
        m_s.insert(size_t(Clamp(index, 0, GetLength())), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    index = Clamp(index, 0, GetLength());
    count = Clamp(count, 0, GetLength() - index);
    m_s.erase(size_t(index), size_t(count));
    return GetLength();
}

CString& CString::TrimLeft()
{
    // Counts first and erases once, since each erase at the front moves the rest of the string.
    size_t n = 0;
    while (n < m_s.size() && IsSpace(m_s[n]))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(char c)
{
    size_t n = 0;
    while (n < m_s.size() && m_s[n] == c)
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    size_t n = 0;
    while (n < m_s.size() && InSet(set, m_s[n]))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_s.empty() && IsSpace(m_s.back()))
        m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(char c)
{
    while (!m_s.empty() && m_s.back() == c)
        m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    while (!m_s.empty() && InSet(set, m_s.back()))
        m_s.pop_back();
    return *this;
}

CString& CString::MakeUpper()
{
    // Maps byte to byte, so the length stays the same. The cast keeps bytes from 0x80 up from
    // turning negative where char is signed.
    for (char& c : m_s)
        c = static_cast<char>(CodePage::ToUpper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_s)
        c = static_cast<char>(CodePage::ToLower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

CString CString::Tokenize(const char* set, int& start) const
{
    if (start < 0)
        return CString();
    // Without separators the rest of the string is one token.
    size_t pos = size_t(start);
    // Runs of separators are skipped, so empty tokens are not returned. With "a,,b" and ",", start
    // goes from 0 to 2 with "a", then to 5 with "b", then to -1 with an empty string.
    while (pos < m_s.size() && InSet(set, m_s[pos]))
        ++pos;
    if (pos >= m_s.size()) {
        start = -1;
        return CString();
    }
    size_t end = pos;
    while (end < m_s.size() && !InSet(set, m_s[end]))
        ++end;
    // Past the separator that ends the token (past the end for the last token).
    start = int(end + 1);
    return CString(m_s.substr(pos, end - pos));
}

char* CString::GetBuffer(int minLength)
{
    // Grows but never shrinks. The added bytes are NUL, which lets ReleaseBuffer(-1) find the end
    // of shorter text. The pointer holds only until the string next changes its storage.
    if (minLength > GetLength())
        m_s.resize(size_t(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(size_t(length < 0 ? 0 : length));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // An explicit length can only shorten the string, as it is clamped to the present size.
    if (newLength < 0)
        m_s.resize(std::strlen(m_s.c_str()));
    else
        m_s.resize(size_t(Clamp(newLength, 0, GetLength())));
}

void CString::FormatRaw(const char* format, ...)
{
    if (!format) {
        m_s.clear();
        return;
    }
    // uselocale changes the calling thread only, and the previous locale is put back before
    // returning.
    locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up 'args', so a second pass needs its own copy.
    va_copy(copy, args);
    char small[256];
    // Returns the full length without the NUL: 255 bytes fit in 'small', 256 take the second pass
    // with a buffer of 257. m_s is assigned only after formatting, so an argument may point into
    // this same string.
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        m_s.clear();
    } else if (size_t(n) < sizeof small) {
        m_s.assign(small, size_t(n));
    } else {
        std::vector<char> big(size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        m_s.assign(big.data(), size_t(n));
    }
    va_end(copy);
    uselocale(previous);
}

BOOL CString::LoadString(UINT id)
{
    const char* text = Resources::FindString(id);
    // The old text is dropped on failure too, so Format with an unknown id produces an empty
    // string.
    if (!text) {
        m_s.clear();
        return FALSE;
    }
    m_s = text;
    return TRUE;
}
