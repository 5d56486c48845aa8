#include "utilities/Numbers.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <limits>
#include <locale.h>

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// Name of the numeric locale the calling thread uses.
const char* ThreadNumericLocaleName()
{
    locale_t current = uselocale(locale_t(nullptr));
    if (current == LC_GLOBAL_LOCALE)
        return std::setlocale(LC_NUMERIC, nullptr);
    return nl_langinfo_l(_NL_LOCALE_NAME(LC_NUMERIC), current);
}

// The locale the thread used before ResetNumericLocale, and the "C"-numeric copy installed then.
// A reset is only made when the numeric locale is not "C", so resets never nest.
thread_local locale_t t_previous = locale_t(nullptr);
thread_local locale_t t_installed = locale_t(nullptr);

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The common tail of both parsers: only blanks may follow, and zero needs a written '0'.
bool Accept(const char* start, const char* end, bool isZero)
{
    if (end == start || *SkipBlanks(end) != '\0')
        return false;
    return !isZero || *start == '0';
}

} // namespace

double Round(double value, UINT decimals)
{
    CString text;
    text.Format("%.*f", int(decimals), value);
    return strtod_l(text, nullptr, CLocale());
}

CString GetLocaleDecimalSeparator()
{
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
    if (!user)
        return CString();
    CString separator = CString::FromUtf8(nl_langinfo_l(RADIXCHAR, user)).Left(1);
    freelocale(user);
    return separator;
}

CString& LocaleNumber(CString& s)
{
    CString separator = GetLocaleDecimalSeparator();
    if (!separator.IsEmpty() && separator != ".")
        s.Replace('.', separator[0]);
    return s;
}

CString& SeparateDigits(CString& s, int group)
{
    CString separator = GetLocaleDecimalSeparator();
    if (separator.IsEmpty() || group <= 0)
        return s;
    int point = s.Find(separator[0]);
    int first = s.GetLength() > 0 && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // Fraction first, so the positions of the integer part stay where they were.
    if (point >= 0)
        for (int pos = point + 1 + group; pos < s.GetLength(); pos += group + 1)
            s.Insert(pos, ' ');
    for (int pos = (point >= 0 ? point : s.GetLength()) - group; pos > first; pos -= group)
        s.Insert(pos, ' ');
    return s;
}

int ParseDouble(const char* text, double& value)
{
    if (!text)
        return 0;
    const char* start = SkipBlanks(text);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(start, &end);
    if (errno == ERANGE || !std::isfinite(v) || !Accept(start, end, v == 0.0))
        return 0;
    value = v;
    return 1;
}

int ParseInt(const char* text, int& value)
{
    if (!text)
        return 0;
    const char* start = SkipBlanks(text);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(start, &end, 10);
    if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ||
        !Accept(start, end, v == 0))
        return 0;
    value = int(v);
    return 1;
}

int GetNumberKind(int n)
{
    long long a = std::llabs(static_cast<long long>(n));
    if (a == 1)
        return 0;
    if ((a >= 2 && a <= 4) || (a >= 22 && a % 10 >= 2 && a % 10 <= 4))
        return 1;
    return 2;
}

char* ResetNumericLocale()
{
    const char* name = ThreadNumericLocaleName();
    if (!name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)
        return nullptr;
    locale_t current = uselocale(locale_t(nullptr));
    locale_t copy = duplocale(current);
    locale_t numericC = copy ? newlocale(LC_NUMERIC_MASK, "C", copy) : locale_t(nullptr);
    if (!numericC) {
        if (copy)
            freelocale(copy);
        return nullptr;
    }
    char* saved = strdup(name);
    if (!saved) {
        freelocale(numericC);
        return nullptr;
    }
    t_previous = current;
    t_installed = numericC;
    uselocale(numericC);
    return saved;
}

void RestoreNumericLocale(char* saved)
{
    if (!saved)
        return;
    // The locale the thread had before the reset carries the numeric locale 'saved' names.
    if (t_installed && uselocale(locale_t(nullptr)) == t_installed) {
        uselocale(t_previous);
        freelocale(t_installed);
        t_installed = locale_t(nullptr);
    }
    std::free(saved);
}
