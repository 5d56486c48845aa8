// The patient file that the Pelvar bridge writes before it starts the program with "-SmartSoft":
// "C:\KELM\SmartFile.txt" on the user's drive C:, seven lines, each a three-digit tag directly
// followed by its value and CR LF:
//   000 patient code, 001 surname, 002 first name, 003 birth date (yyyy?mm?dd), 004 sex ("F" is
//   female, anything else male), 011 height in cm, 012 weight in kg.
//
// The file comes from outside the program, so it is read with care: a regular file only (no
// link), at most MaxFileBytes, every tag on its own line in this order, the date a real date and
// the numbers numbers; anything else rejects the whole file. It is deleted once read, so that a
// later start cannot take the same patient again.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class CPatientData;

class CPelvarPatientFile {
public:
    static constexpr const char* Path = "C:\\KELM\\SmartFile.txt";
    static constexpr int MaxFileBytes = 4096;

    // The text of the file, which is then deleted; FALSE (and nothing deleted) when it is missing,
    // not a regular file, a link or too long.
    static BOOL ReadAndDelete(CString& text);
    // Fills the record's code, names, birth date, sex, height and weight from the text; FALSE and
    // the record unchanged when a line, tag or value is wrong. The last line (the weight) may end
    // without a line break.
    static BOOL Parse(const CString& text, CPatientData& patient);
};
