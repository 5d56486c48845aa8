// CString: the framework's string, holding Windows-1250 bytes (see CodePage.h for the host side).
#pragma once

#include "core/Types.h"

#include <compare>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int length) : m_s(s ? std::string(s, length > 0 ? size_t(length) : 0) : std::string()) {}
    CString(char c, int repeat = 1) : m_s(repeat > 0 ? size_t(repeat) : 0, c) {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    // Conversions from and to the host's encodings.
    static CString FromUtf8(std::string_view utf8);
    static CString FromUtf16(std::u16string_view utf16);
    std::string ToUtf8() const;
    std::u16string ToUtf16() const;

    const std::string& str() const { return m_s; }
    operator LPCTSTR() const { return m_s.c_str(); }
    LPCTSTR GetString() const { return m_s.c_str(); }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at(size_t(i)); }
    void SetAt(int i, char c) { m_s.at(size_t(i)) = c; }
    char operator[](int i) const { return GetAt(i); }

    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char c) { m_s.assign(1, c); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char c) { m_s += c; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

    // Byte-wise comparison, as the framework's in the "C" locale.
    int Compare(const char* s) const;
    // Comparison that folds the code page's letters to one case.
    int CompareNoCase(const char* s) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    // <, >, <= and >= against a CString or a C string on either side.
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.Compare(b) <=> 0; }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

    // Extraction clamps its arguments to the string, as the framework does.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    int Replace(char oldChar, char newChar);
    int Replace(const char* oldText, const char* newText);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* set);
    CString& Trim() { TrimRight(); return TrimLeft(); }
    CString& Trim(char c) { TrimRight(c); return TrimLeft(c); }
    CString& Trim(const char* set) { TrimRight(set); return TrimLeft(set); }

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Next token at or after 'start' separated by any of 'set', skipping leading separators; start
    // moves past the token's separator, and becomes -1 when no token is left.
    CString Tokenize(const char* set, int& start) const;

    // Writable buffer of at least minLength bytes; ReleaseBuffer(-1) takes the text up to the first NUL.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // printf-style formatting in the "C" numeric locale, whatever the user's locale.
    // CString arguments may be passed directly for %s.
    template <typename... Args>
    void Format(const char* format, Args&&... args)
    {
        FormatRaw(format, Pass(std::forward<Args>(args))...);
    }
    template <typename... Args>
    void Format(UINT formatId, Args&&... args)
    {
        CString format;
        format.LoadString(formatId);
        FormatRaw(format.GetString(), Pass(std::forward<Args>(args))...);
    }
    template <typename... Args>
    void AppendFormat(const char* format, Args&&... args)
    {
        CString s;
        s.Format(format, std::forward<Args>(args)...);
        m_s += s.m_s;
    }

    // Loads string resource 'id' through the resource chain in the interface language.
    BOOL LoadString(UINT id);

private:
    void FormatRaw(const char* format, ...);

    // Strings pass as their bytes; anything else must be something printf can take, so that a
    // class passed by mistake fails to compile instead of printing garbage.
    template <typename T>
    static decltype(auto) Pass(T&& v)
    {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, CString>)
            return v.GetString();
        else if constexpr (std::is_same_v<D, std::string>)
            return v.c_str();
        else {
            static_assert(std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_pointer_v<D> ||
                              std::is_null_pointer_v<D>,
                          "CString::Format takes numbers, pointers and strings only");
            return std::forward<T>(v);
        }
    }

    std::string m_s;
};

// Hash support so that CString can key standard containers.
template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
