// The patient file "SmartFile.txt" that Pelvar writes before it starts Vamber with "-SmartSoft":
// seven lines, each a three-digit tag directly followed by its value and CR LF, in the order of
// Tags. Texts are the Windows-1250 bytes as they came.
#pragma once

#include "SmartSoftData.h"

#include "core/String.h"
#include "core/Types.h"

class CSmartFile {
public:
    static constexpr const char* Path = "C:\\Kelm\\SmartFile.txt";
    static constexpr int TagCount = 7;
    // Patient code, surname, first name, birth date (yyyy?mm?dd), sex ("M"/"F"), height cm, weight kg.
    static constexpr const char* Tags[TagCount] = {"000", "001", "002", "003", "004", "011", "012"};

    // The file's text for a patient record. A control byte inside a text becomes a blank, so that
    // no value ends its line early or starts a line of its own.
    static CString Compose(const SmartSoftPatientRecord& patient);
    // Replaces the file at 'path' (a path of the system) with 'text' through a temporary file,
    // readable by its user only. FALSE when it cannot be written; an older file then stays.
    static BOOL Write(const CString& text, const CString& path = Path);
};
