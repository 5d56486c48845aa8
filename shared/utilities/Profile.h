// Loading and storing settings in the application's profile, one call per setting for both
// directions: with 'load' set the value is read (its default when missing or unusable), and in
// either direction the resulting value is written back, so a load also creates missing entries
// with their defaults and repairs out-of-range ones. Nothing happens without an application object.
#pragma once

#include "core/DateTime.h"
#include "core/String.h"

// An integer; unless noRange, a loaded value below min or above max becomes def.
void SerialProfileInt(int load, const char* section, const char* entry, int& value, int def, int min, int max,
                      bool noRange);
// A double kept as text with 15 significant digits, written and read with "." whatever the user's
// locale; a text that does not parse, or (unless noRange) a value outside min..max, gives def.
void SerialProfileDbl(int load, const char* section, const char* entry, double& value, double def, double min,
                      double max, bool noRange);
// A text; a loaded text longer than maxLen characters becomes def.
void SerialProfileStr(int load, const char* section, const char* entry, CString& value, const char* def,
                      int maxLen);
// A date kept as its number on the continuous axis (DoubleFromDate) through SerialProfileDbl, with
// def, min and max on that axis; a null entry means "Date". A loaded number equal to def makes
// the date null, so a date stored as the default reads back as no date.
void SerialProfileDat(int load, const char* section, const char* entry, COleDateTime& value, double def, double min,
                      double max, bool noRange);
// An integer (REG_DWORD) under HKEY_CURRENT_USER\Software\KELM\Common Settings, shared by all the
// maker's programs. A load of an existing value only reads it (a DWORD becomes the value; unless
// noRange an out-of-range value becomes def); a store, or a load of a missing value, writes the
// variable's current value.
void SerialCommonInt(int load, const char* entry, int& value, int def, int min, int max, bool noRange);

// Name of the common value through which the main program tells the maker's other programs that
// it wants exported parameters.
extern const CString CS_EXPORT_PARAMS;
