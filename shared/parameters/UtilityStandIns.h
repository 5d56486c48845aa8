// Stand-ins for the text and number helpers of the utilities folder, which is being written beside
// this one: same names and behaviour, to be replaced by those includes when they are in.
#pragma once

#include "core/String.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace StandIn {

// Item 'index' of a list whose items are separated by 'separator'; empty past the end.
inline CString GetListItem(const char* list, int index, char separator = '\n')
{
    if (!list || index < 0)
        return CString();
    const char* p = list;
    for (; index > 0; --index) {
        while (*p && *p != separator)
            ++p;
        if (!*p)
            return CString();
        ++p;
    }
    const char* end = p;
    while (*end && *end != separator)
        ++end;
    return CString(p, int(end - p));
}

inline CString GetListItemTab(const char* list, int index) { return GetListItem(list, index, '\t'); }

// Printed with "%.*f" in the "C" locale and read back.
inline double Round(double value, UINT decimals)
{
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    locale_t old = uselocale(c);
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", int(decimals), value);
    double result = std::strtod(text, nullptr);
    uselocale(old);
    freelocale(c);
    return result;
}

// Every "." becomes the user's decimal separator.
inline CString& LocaleNumber(CString& s)
{
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
    if (!user)
        return s;
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    char separator = radix && *radix ? radix[0] : '\0';
    freelocale(user);
    if (separator && separator != '.')
        s.Replace('.', separator);
    return s;
}

} // namespace StandIn
