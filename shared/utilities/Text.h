// Small text functions on Windows-1250 strings: counting, trimming, name casing and checks, and the
// text of a system error.
#pragma once

#include "core/String.h"

// Occurrences of 'ch' in 'text' (0 for a null text).
int GetCharCount(const char* text, char ch);
// 'left' trims leading and 'right' trailing white space; 'inner' turns every white-space character
// into a blank and collapses each run of blanks into one.
CString& TrimString(CString& s, int left, int inner, int right);
// Trims on all sides, lower-cases the text and upper-cases its first character and every character
// after a blank or a "-": "jan-maria  kowalski " becomes "Jan-Maria Kowalski".
CString& ProperString(CString& s);
// Upper-cases the character at 'index' (nothing when it lies outside the text).
CString& MakeUpperLetter(CString& s, int index);
// 1 when every character is a letter of the code page or a digit, with at most one "-"; 0 for
// anything else, blanks included.
int ValidPersonName(CString& s);
// "<text> (Error: <code>)" with the host's text for an errno value in the user's language; for
// 0xFFFFFFFF the calling thread's last error (GetLastError) is described.
CString GetErrorMessage(DWORD code);
