#include "core/CodePage.h"

namespace CodePage {
namespace {

// Code points of bytes 0x80..0xFF.
constexpr char16_t kHigh[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Upper-case byte -> lower-case byte for the code page's letters above 0x7F.
constexpr unsigned char kCasePairs[][2] = {
    {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA3, 0xB3},
    {0xA5, 0xB9}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xBC, 0xBE},
};

// Case, letter and reverse (code point -> byte) tables, built once from kHigh and kCasePairs.
struct CharTables {
    unsigned char upper[256];
    unsigned char lower[256];
    bool alpha[256];
    // Every code point the code page has above 0x7F lies below U+0300 except the punctuation of
    // 0x80..0x9F, which is looked up in kHigh.
    unsigned char below0300[0x300] = {};

    char fromUnicode(char32_t u) const
    {
        if (u < 0x300)
            return below0300[u] ? static_cast<char>(below0300[u]) : '?';
        for (int i = 0; i < 128; ++i)
            if (kHigh[i] == u)
                return static_cast<char>(0x80 + i);
        return '?';
    }

    CharTables()
    {
        for (int i = 0; i < 128; ++i)
            if (kHigh[i] < 0x300)
                below0300[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        for (int i = 0; i < 256; ++i) {
            upper[i] = lower[i] = static_cast<unsigned char>(i);
            alpha[i] = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z');
        }
        for (int i = 'a'; i <= 'z'; ++i) {
            upper[i] = static_cast<unsigned char>(i - 32);
            lower[i - 32] = static_cast<unsigned char>(i);
        }
        auto pair = [this](unsigned char up, unsigned char low) {
            upper[low] = up;
            lower[up] = low;
            alpha[up] = alpha[low] = true;
        };
        for (auto& p : kCasePairs)
            pair(p[0], p[1]);
        for (int i = 0xC0; i <= 0xDE; ++i)
            if (i != 0xD7)
                pair(static_cast<unsigned char>(i), static_cast<unsigned char>(i + 0x20));
        // Letters without a capital in the code page: sharp s and the micro sign.
        alpha[0xDF] = alpha[0xB5] = true;
    }
};

const CharTables& Tables()
{
    static const CharTables tables;
    return tables;
}

// Reads the UTF-8 sequence at the start of 'in' and returns the bytes it takes. A well-formed
// sequence sets 'u' and 'ok'. A malformed one takes its lead byte and the continuation bytes that
// could still belong to it (the longest prefix of a valid sequence), which become one '?': a
// truncated character costs one '?' and the character after it is kept. The allowed range of the
// second byte excludes overlong forms, surrogates and values past U+10FFFF, so no byte sequence can
// smuggle in a character (a NUL, a path separator) in disguise.
size_t ReadUtf8(std::string_view in, char32_t& u, bool& ok)
{
    unsigned char c = static_cast<unsigned char>(in[0]);
    u = c;
    ok = c < 0x80;
    size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    if (length == 1)
        return 1;
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    u = c & (0xFF >> (length + 1));
    size_t n = 1;
    for (; n < length && n < in.size(); ++n) {
        unsigned char cc = static_cast<unsigned char>(in[n]);
        if (n == 1 ? (cc < lo || cc > hi) : (cc & 0xC0) != 0x80)
            break;
        u = (u << 6) | (cc & 0x3F);
    }
    ok = n == length;
    return n;
}

void AppendUtf8(std::string& out, char32_t u)
{
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

} // namespace

char32_t ToUnicode(unsigned char c)
{
    return c < 0x80 ? char32_t(c) : char32_t(kHigh[c - 0x80]);
}

char FromUnicode(char32_t u)
{
    if (u < 0x80)
        return static_cast<char>(u);
    return Tables().fromUnicode(u);
}

std::string ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        AppendUtf8(out, ToUnicode(c));
    return out;
}

std::string FromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t u = 0;
        bool ok = false;
        i += ReadUtf8(utf8.substr(i), u, ok);
        out += ok ? FromUnicode(u) : '?';
    }
    return out;
}

std::u16string ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out += static_cast<char16_t>(ToUnicode(c));
    return out;
}

std::string FromUtf16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char16_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDFFF) { // a surrogate pair has no place in the code page
            out += '?';
            if (c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
                ++i;
            continue;
        }
        out += FromUnicode(c);
    }
    return out;
}

unsigned char ToUpper(unsigned char c) { return Tables().upper[c]; }
unsigned char ToLower(unsigned char c) { return Tables().lower[c]; }
bool IsAlpha(unsigned char c) { return Tables().alpha[c]; }

} // namespace CodePage
