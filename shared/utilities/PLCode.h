// Polish letters in 13 code tables, for transcoding texts between code pages by position: row r,
// position k holds the code of the same letter in code page r. In the rows of named code pages
// (2 Mazovia, 3 IBM 852, 10 ISO 8859-2, 11 Windows-1250) positions 0-8 are the small letters
// ą ć ę ł ń ó ś ź ż and positions 9-17 the capitals; row 0 holds the letters without diacritics,
// capitals first.
#pragma once

#include "core/Object.h"
#include "core/Types.h"

class CPLCode : public CObject {
    DECLARE_DYNAMIC(CPLCode)
public:
    static constexpr UINT kCodePages = 13;
    static constexpr int kLetters = 18;

    CPLCode();

    // 1 when ch is one of the 18 codes of row codePage; 0 otherwise or for a row past the table.
    int IsPLChar(UINT codePage, BYTE ch) const;
    // The code at the position of ch's first match in row 'from' taken from row 'to'; ch unchanged
    // when it is not in row 'from' or either row lies past the table.
    BYTE Convert(UINT from, UINT to, BYTE ch) const;

private:
    // 18 letter codes and a terminating zero per row.
    BYTE m_codes[kCodePages][kLetters + 1];
};
