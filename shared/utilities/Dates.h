// Dates: the framework's day count mapped to a continuous axis and back, and dates as text with
// month names from string lists.
//
// The framework counts days from 1899-12-30; before that day the integer part counts days
// backwards while the fraction still counts the time forwards (-1.25 is 1899-12-29 06:00). The
// continuous axis puts that moment at -0.75, so that numbers compare and interpolate like times.
#pragma once

#include "core/DateTime.h"
#include "core/String.h"

// The continuous axis of a framework date: d itself for d >= 0, else c - (d - c) with c = ceil(d).
double DoubleFromDate(double d);
// The inverse: x itself for x >= 0, else f + (f - x) with f = floor(x).
double DateFromDouble(double x);
// Empty for a date that is not valid. With a month name from string list 'monthListId' (item
// month - 1, when the id is not 0 and the name is not empty) "%d %s %d r." (day, name, year), as
// Polish writes dates; otherwise the long date form ("%#x").
CString MakeStrDate(const COleDateTime& date, UINT monthListId);
// "<MakeStrDate> <word> <h>:<mm>"; the word is string 40102 ("at") when 'withWord' is not 0, else
// a blank. Empty for a date that is not valid.
CString MakeStrDateTime(const COleDateTime& date, UINT monthListId, int withWord);
// Item 'month' (0 = January) of string list 'listId' when the id is not 0 and the item is not
// empty, else the full month name ("%B"). Empty for a month outside 0..11.
CString GetMonthName(int month, UINT listId);
