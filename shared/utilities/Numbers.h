// Numbers as text: rounding through the text conversion, the user's decimal separator, digit
// grouping, strict parsing, the grammatical number class of a count, and switching the numeric
// locale to "C" around conversions that must use ".".
//
// The program itself formats in the "C" locale; only LocaleNumber and SeparateDigits present a
// number in the user's form, and they read the user's locale explicitly.
#pragma once

#include "core/String.h"

// The value printed with "%.*f" and 'decimals' digits and read back, so the rounding is that of
// the text conversion ("C" locale both ways).
double Round(double value, UINT decimals);
// The first character of the user's decimal separator; empty when the locale gives none.
CString GetLocaleDecimalSeparator();
// Every "." becomes the user's decimal separator (unchanged when that is "." or empty).
CString& LocaleNumber(CString& s);
// Inserts a blank every 'group' characters, counted leftwards from the user's decimal separator
// (or from the end when the text has none) in the integer part, and rightwards from it in the
// fraction. A leading sign is not counted, so "-123456" becomes "-123 456". Nothing happens when
// the locale gives no separator or group is not positive.
CString& SeparateDigits(CString& s, int group);
// Skip leading blanks and tabs, convert in the calling thread's numeric locale (base 10 for
// integers), and succeed (1) only when nothing but blanks and tabs follows. A zero result counts as
// failure unless the first non-blank character is '0'; values out of range, infinities and NaN
// fail too. A null text fails. 'value' is set only on success.
int ParseDouble(const char* text, double& value);
int ParseInt(const char* text, int& value);
// The class of a count that picks the form of a unit word (Polish: 1 rok, 2 lata, 5 lat):
// 0 when |n| is 1; 1 when |n| is 2..4, or 22 or more with a last digit of 2..4; 2 otherwise.
int GetNumberKind(int n);
// When the calling thread's numeric locale is not "C", switches it to "C" and returns a heap copy
// of the previous locale's name; otherwise returns null. RestoreNumericLocale undoes it and frees
// the name; it does nothing for null. Both act on the calling thread only.
char* ResetNumericLocale();
void RestoreNumericLocale(char* saved);
