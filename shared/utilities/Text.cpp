/*
 * Edits and checks short texts in place and words system errors for the user. Name casing is built
 * from trimming and the single-letter capital, and letters go through the code page's own tables
 * rather than the C library. The error text comes from the host's errno messages, so a system
 * error code is first mapped to an errno value.
 */
#include "utilities/Text.h"

#include "core/CodePage.h"
#include "core/LastError.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The errno value that a system error code stands for (the inverse of ErrorFromErrno).
int ErrnoOfSystemError(DWORD code)
{
    switch (LONG(code)) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_PATH_NOT_FOUND: return ENOTDIR;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY: return EBUSY;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    // Codes without a counterpart in the list are described as a general input/output error.
    default: return EIO;
    }
}

} // namespace

int GetCharCount(const char* text, char ch)
{
    int count = 0;
    for (const char* p = text ? text : ""; *p; ++p)
        count += *p == ch;
    return count;
}

CString& TrimString(CString& s, int left, int inner, int right)
{
    std::string t = s.str();
    if (left) {
        size_t n = 0;
        while (n < t.size() && IsWhite(t[n]))
            ++n;
        t.erase(0, n);
    }
    if (right) {
        size_t n = t.size();
        while (n > 0 && IsWhite(t[n - 1]))
            --n;
        t.erase(n);
    }
    // Collapsing alone keeps one blank at each end: "  a \t b " becomes " a b " when left and
    // right are 0.
    if (inner) {
        std::string collapsed;
        for (char c : t) {
            if (IsWhite(c))
                c = ' ';
            if (c != ' ' || collapsed.empty() || collapsed.back() != ' ')
                collapsed += c;
        }
        t = std::move(collapsed);
    }
    s = CString(std::move(t));
    return s;
}

CString& ProperString(CString& s)
{
    // Trimming first leaves single blanks between words, and lower-casing has to come before the
    // loop or it would undo the capitals.
    TrimString(s, 1, 1, 1);
    s.MakeLower();
    for (int i = 0; i < s.GetLength(); ++i)
        if (i == 0 || s[i - 1] == ' ' || s[i - 1] == '-')
            MakeUpperLetter(s, i);
    return s;
}

CString& MakeUpperLetter(CString& s, int index)
{
    if (index >= 0 && index < s.GetLength())
        s.SetAt(index, char(CodePage::ToUpper(static_cast<unsigned char>(s[index]))));
    return s;
}

int ValidPersonName(CString& s)
{
    // An empty text passes, and the one dash may stand anywhere, even first or last.
    int dashes = 0;
    for (int i = 0; i < s.GetLength(); ++i) {
        // Letters above 0x7F would be negative in a signed char, so the code is made unsigned
        // before the lookup.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '-') {
            if (++dashes > 1)
                return 0;
        } else if (!CodePage::IsAlpha(c) && !(c >= '0' && c <= '9')) {
            return 0;
        }
    }
    return 1;
}

CString GetErrorMessage(DWORD code)
{
    // The assignment inside the call keeps the system code for the number in the message while err
    // gets its errno value: ERROR_ACCESS_DENIED shows the text of EACCES with the number 5.
    int err = code == 0xFFFFFFFF ? ErrnoOfSystemError(code = GetLastError()) : int(code);
    // The user's language for the text, whatever locale the program runs in.
    locale_t language = newlocale(LC_MESSAGES_MASK, "", locale_t(nullptr));
    // The user's environment may name a locale that the host does not have; "C" then supplies the
    // text.
    if (!language)
        language = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // The message is converted into a string of its own before the locale it was read with is
    // freed.
    CString text = language ? CString::FromUtf8(strerror_l(err, language)) : CString("Unknown error");
    if (language)
        freelocale(language);
    CString message;
    message.Format("%s (Error: %d)", text, int(code));
    return message;
}
