// Conversions between the system's text, Windows-1250 bytes, and the host's UTF-8 and UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace CodePage {

// Unicode code point of a Windows-1250 byte. The five bytes the code page leaves undefined map to
// the C1 control with the same number, so every byte survives a round trip.
char32_t ToUnicode(unsigned char c);
// Windows-1250 byte of a code point, or '?' when the code page has none.
char FromUnicode(char32_t u);

std::string ToUtf8(std::string_view cp1250);
// Each malformed UTF-8 sequence becomes one '?', as does each character the code page lacks.
std::string FromUtf8(std::string_view utf8);
std::u16string ToUtf16(std::string_view cp1250);
std::string FromUtf16(std::u16string_view utf16);

// Case mapping of the code page's letters (Polish, Hungarian, Czech and the other Central European ones).
unsigned char ToUpper(unsigned char c);
unsigned char ToLower(unsigned char c);
// Letters: the cased ones, sharp s and the micro sign; not the spacing accents (0xA1, 0xA2, ...).
bool IsAlpha(unsigned char c);

} // namespace CodePage
