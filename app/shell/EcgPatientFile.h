// CEcgPatientFile: the patient file "C:\KELM\ECGCCPAT.TXT" that the patient-transfer program
// Kestrow hands to the ECG system. Seven lines in the tags and layout of the Pelvar bridge's file,
// except the birth date, which follows the locale's short date here.
//
// The file holds personal data: it is readable by its user only, replaced as a whole (a link put in
// its place is replaced, never followed), and deleted once Kestrow has taken it.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class CPatientData;

class CEcgPatientFile {
public:
    static constexpr const char* Path = "C:\\KELM\\ECGCCPAT.TXT";

    // The file's text: "000" the patient code ("0" when it has none), "001" surname, "002" first
    // name, "003" birth date ("%x"), "004" "F" or "M", "011" height in cm, "012" weight in kg with
    // one decimal; each line ends with CR LF. A line break inside a value becomes a blank.
    static CString Compose(const CPatientData& patient);
    // Replaces the file with 'text'; FALSE when it cannot be written (an older file then stays).
    static BOOL Write(const CString& text, const CString& path = Path);
};
