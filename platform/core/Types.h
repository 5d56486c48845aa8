// Basic types of the framework's interfaces, with the widths the stored formats rely on.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using CHAR = char;
using TCHAR = char;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using DATE = double;
using COLORREF = DWORD;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using LPDWORD = DWORD*;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

// Time as 100-nanosecond intervals since 1601-01-01 UTC, split in two halves as the system keeps it.
struct FILETIME {
    // The full count is (high << 32) | low. For example, high 1 and low 5 mean 4294967301
    // intervals.
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

#ifndef TRUE
// BOOL is an int, so a condition accepts every non-zero value as true, but only 1 compares equal
// to TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// TCHAR is char here, so literals stay narrow and need no prefix.
#define _T(x) x
#define TEXT(x) x

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    // Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) gives 0x00563412. The top byte stays
    // zero.
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// The parameter is pointer-sized so that message parameters fit without a cast. LOWORD and HIWORD
// split the low 32 bits, 0x12345678 into 0x5678 and 0x1234, and ignore higher bits.
constexpr WORD LOWORD(DWORD_PTR v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return BYTE(v & 0xFF); }
// Takes bits 8 to 15, not the topmost byte: 0x12345678 gives 0x56.
constexpr BYTE HIBYTE(DWORD_PTR v) { return BYTE((v >> 8) & 0xFF); }
// The high half is widened to DWORD before the shift; as a promoted signed int, 0x8000 shifted by
// 16 would not fit.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }
