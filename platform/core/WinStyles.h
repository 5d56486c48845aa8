// Window, control, menu and accelerator flags, dialog result ids, virtual keys and the framework's
// standard command ids, with their Windows numbers. Resource scripts name them, the resource compiler
// turns the names into these numbers, and the windows layer reads the numbers back, so both sides
// share this one list.
#pragma once

#include "core/Types.h"

// X(name, value): flags and styles (DWORD).
#define VAMBER_WIN_FLAGS(X)                                                                         \
    /* window styles */                                                                            \
    X(WS_OVERLAPPED, 0x00000000) X(WS_POPUP, 0x80000000) X(WS_CHILD, 0x40000000)                   \
    X(WS_MINIMIZE, 0x20000000) X(WS_VISIBLE, 0x10000000) X(WS_DISABLED, 0x08000000)                \
    X(WS_CLIPSIBLINGS, 0x04000000) X(WS_CLIPCHILDREN, 0x02000000) X(WS_MAXIMIZE, 0x01000000)       \
    X(WS_CAPTION, 0x00C00000) X(WS_BORDER, 0x00800000) X(WS_DLGFRAME, 0x00400000)                  \
    X(WS_VSCROLL, 0x00200000) X(WS_HSCROLL, 0x00100000) X(WS_SYSMENU, 0x00080000)                  \
    X(WS_THICKFRAME, 0x00040000) X(WS_GROUP, 0x00020000) X(WS_TABSTOP, 0x00010000)                 \
    X(WS_MINIMIZEBOX, 0x00020000) X(WS_MAXIMIZEBOX, 0x00010000) X(WS_TILED, 0x00000000)            \
    X(WS_ICONIC, 0x20000000) X(WS_SIZEBOX, 0x00040000) X(WS_CHILDWINDOW, 0x40000000)               \
    X(WS_OVERLAPPEDWINDOW, 0x00CF0000) X(WS_TILEDWINDOW, 0x00CF0000) X(WS_POPUPWINDOW, 0x80880000) \
    /* extended window styles */                                                                   \
    X(WS_EX_DLGMODALFRAME, 0x00000001) X(WS_EX_NOPARENTNOTIFY, 0x00000004)                         \
    X(WS_EX_TOPMOST, 0x00000008) X(WS_EX_ACCEPTFILES, 0x00000010) X(WS_EX_TRANSPARENT, 0x00000020) \
    X(WS_EX_MDICHILD, 0x00000040) X(WS_EX_TOOLWINDOW, 0x00000080) X(WS_EX_WINDOWEDGE, 0x00000100)  \
    X(WS_EX_CLIENTEDGE, 0x00000200) X(WS_EX_CONTEXTHELP, 0x00000400) X(WS_EX_RIGHT, 0x00001000)    \
    X(WS_EX_LEFT, 0x00000000) X(WS_EX_RTLREADING, 0x00002000) X(WS_EX_LTRREADING, 0x00000000)      \
    X(WS_EX_LEFTSCROLLBAR, 0x00004000) X(WS_EX_RIGHTSCROLLBAR, 0x00000000)                         \
    X(WS_EX_CONTROLPARENT, 0x00010000) X(WS_EX_STATICEDGE, 0x00020000)                             \
    X(WS_EX_APPWINDOW, 0x00040000) X(WS_EX_OVERLAPPEDWINDOW, 0x00000300)                           \
    X(WS_EX_PALETTEWINDOW, 0x00000188) X(WS_EX_LAYERED, 0x00080000)                                \
    X(WS_EX_NOINHERITLAYOUT, 0x00100000) X(WS_EX_LAYOUTRTL, 0x00400000)                            \
    X(WS_EX_COMPOSITED, 0x02000000) X(WS_EX_NOACTIVATE, 0x08000000)                                \
    /* dialog styles */                                                                            \
    X(DS_ABSALIGN, 0x0001) X(DS_SYSMODAL, 0x0002) X(DS_3DLOOK, 0x0004) X(DS_FIXEDSYS, 0x0008)      \
    X(DS_NOFAILCREATE, 0x0010) X(DS_LOCALEDIT, 0x0020) X(DS_SETFONT, 0x0040)                       \
    X(DS_MODALFRAME, 0x0080) X(DS_NOIDLEMSG, 0x0100) X(DS_SETFOREGROUND, 0x0200)                   \
    X(DS_CONTROL, 0x0400) X(DS_CENTER, 0x0800) X(DS_CENTERMOUSE, 0x1000)                           \
    X(DS_CONTEXTHELP, 0x2000) X(DS_SHELLFONT, 0x0048)                                              \
    /* buttons */                                                                                  \
    X(BS_PUSHBUTTON, 0x0000) X(BS_DEFPUSHBUTTON, 0x0001) X(BS_CHECKBOX, 0x0002)                    \
    X(BS_AUTOCHECKBOX, 0x0003) X(BS_RADIOBUTTON, 0x0004) X(BS_3STATE, 0x0005)                      \
    X(BS_AUTO3STATE, 0x0006) X(BS_GROUPBOX, 0x0007) X(BS_USERBUTTON, 0x0008)                       \
    X(BS_AUTORADIOBUTTON, 0x0009) X(BS_PUSHBOX, 0x000A) X(BS_OWNERDRAW, 0x000B)                    \
    X(BS_TYPEMASK, 0x000F) X(BS_LEFTTEXT, 0x0020) X(BS_RIGHTBUTTON, 0x0020) X(BS_TEXT, 0x0000)     \
    X(BS_ICON, 0x0040) X(BS_BITMAP, 0x0080) X(BS_LEFT, 0x0100) X(BS_RIGHT, 0x0200)                 \
    X(BS_CENTER, 0x0300) X(BS_TOP, 0x0400) X(BS_BOTTOM, 0x0800) X(BS_VCENTER, 0x0C00)              \
    X(BS_PUSHLIKE, 0x1000) X(BS_MULTILINE, 0x2000) X(BS_NOTIFY, 0x4000) X(BS_FLAT, 0x8000)         \
    /* edits */                                                                                    \
    X(ES_LEFT, 0x0000) X(ES_CENTER, 0x0001) X(ES_RIGHT, 0x0002) X(ES_MULTILINE, 0x0004)            \
    X(ES_UPPERCASE, 0x0008) X(ES_LOWERCASE, 0x0010) X(ES_PASSWORD, 0x0020)                         \
    X(ES_AUTOVSCROLL, 0x0040) X(ES_AUTOHSCROLL, 0x0080) X(ES_NOHIDESEL, 0x0100)                    \
    X(ES_OEMCONVERT, 0x0400) X(ES_READONLY, 0x0800) X(ES_WANTRETURN, 0x1000) X(ES_NUMBER, 0x2000)  \
    /* statics */                                                                                  \
    X(SS_LEFT, 0x0000) X(SS_CENTER, 0x0001) X(SS_RIGHT, 0x0002) X(SS_ICON, 0x0003)                 \
    X(SS_BLACKRECT, 0x0004) X(SS_GRAYRECT, 0x0005) X(SS_WHITERECT, 0x0006)                         \
    X(SS_BLACKFRAME, 0x0007) X(SS_GRAYFRAME, 0x0008) X(SS_WHITEFRAME, 0x0009)                      \
    X(SS_USERITEM, 0x000A) X(SS_SIMPLE, 0x000B) X(SS_LEFTNOWORDWRAP, 0x000C)                       \
    X(SS_OWNERDRAW, 0x000D) X(SS_BITMAP, 0x000E) X(SS_ENHMETAFILE, 0x000F)                         \
    X(SS_ETCHEDHORZ, 0x0010) X(SS_ETCHEDVERT, 0x0011) X(SS_ETCHEDFRAME, 0x0012)                    \
    X(SS_TYPEMASK, 0x001F) X(SS_REALSIZECONTROL, 0x0040) X(SS_NOPREFIX, 0x0080)                    \
    X(SS_NOTIFY, 0x0100) X(SS_CENTERIMAGE, 0x0200) X(SS_RIGHTJUST, 0x0400)                         \
    X(SS_REALSIZEIMAGE, 0x0800) X(SS_SUNKEN, 0x1000) X(SS_EDITCONTROL, 0x2000)                     \
    X(SS_ENDELLIPSIS, 0x4000) X(SS_PATHELLIPSIS, 0x8000) X(SS_WORDELLIPSIS, 0xC000)                \
    /* combo boxes */                                                                              \
    X(CBS_SIMPLE, 0x0001) X(CBS_DROPDOWN, 0x0002) X(CBS_DROPDOWNLIST, 0x0003)                      \
    X(CBS_OWNERDRAWFIXED, 0x0010) X(CBS_OWNERDRAWVARIABLE, 0x0020) X(CBS_AUTOHSCROLL, 0x0040)      \
    X(CBS_OEMCONVERT, 0x0080) X(CBS_SORT, 0x0100) X(CBS_HASSTRINGS, 0x0200)                        \
    X(CBS_NOINTEGRALHEIGHT, 0x0400) X(CBS_DISABLENOSCROLL, 0x0800) X(CBS_UPPERCASE, 0x2000)        \
    X(CBS_LOWERCASE, 0x4000)                                                                       \
    /* list boxes */                                                                               \
    X(LBS_NOTIFY, 0x0001) X(LBS_SORT, 0x0002) X(LBS_NOREDRAW, 0x0004) X(LBS_MULTIPLESEL, 0x0008)   \
    X(LBS_OWNERDRAWFIXED, 0x0010) X(LBS_OWNERDRAWVARIABLE, 0x0020) X(LBS_HASSTRINGS, 0x0040)       \
    X(LBS_USETABSTOPS, 0x0080) X(LBS_NOINTEGRALHEIGHT, 0x0100) X(LBS_MULTICOLUMN, 0x0200)          \
    X(LBS_WANTKEYBOARDINPUT, 0x0400) X(LBS_EXTENDEDSEL, 0x0800) X(LBS_DISABLENOSCROLL, 0x1000)     \
    X(LBS_NODATA, 0x2000) X(LBS_NOSEL, 0x4000) X(LBS_COMBOBOX, 0x8000) X(LBS_STANDARD, 0x00A00003) \
    /* scroll bars */                                                                              \
    X(SBS_HORZ, 0x0000) X(SBS_VERT, 0x0001) X(SBS_TOPALIGN, 0x0002) X(SBS_LEFTALIGN, 0x0002)       \
    X(SBS_BOTTOMALIGN, 0x0004) X(SBS_RIGHTALIGN, 0x0004) X(SBS_SIZEBOXTOPLEFTALIGN, 0x0002)        \
    X(SBS_SIZEBOXBOTTOMRIGHTALIGN, 0x0004) X(SBS_SIZEBOX, 0x0008) X(SBS_SIZEGRIP, 0x0010)          \
    /* progress bars, sliders, spins, list views, tree views, date-time pickers */                 \
    X(PBS_SMOOTH, 0x0001) X(PBS_VERTICAL, 0x0004)                                                  \
    X(TBS_AUTOTICKS, 0x0001) X(TBS_VERT, 0x0002) X(TBS_HORZ, 0x0000) X(TBS_TOP, 0x0004)            \
    X(TBS_BOTTOM, 0x0000) X(TBS_LEFT, 0x0004) X(TBS_RIGHT, 0x0000) X(TBS_BOTH, 0x0008)             \
    X(TBS_NOTICKS, 0x0010) X(TBS_ENABLESELRANGE, 0x0020) X(TBS_FIXEDLENGTH, 0x0040)                \
    X(TBS_NOTHUMB, 0x0080) X(TBS_TOOLTIPS, 0x0100)                                                 \
    X(UDS_WRAP, 0x0001) X(UDS_SETBUDDYINT, 0x0002) X(UDS_ALIGNRIGHT, 0x0004)                       \
    X(UDS_ALIGNLEFT, 0x0008) X(UDS_AUTOBUDDY, 0x0010) X(UDS_ARROWKEYS, 0x0020)                     \
    X(UDS_HORZ, 0x0040) X(UDS_NOTHOUSANDS, 0x0080) X(UDS_HOTTRACK, 0x0100)                         \
    X(LVS_ICON, 0x0000) X(LVS_REPORT, 0x0001) X(LVS_SMALLICON, 0x0002) X(LVS_LIST, 0x0003)         \
    X(LVS_TYPEMASK, 0x0003) X(LVS_SINGLESEL, 0x0004) X(LVS_SHOWSELALWAYS, 0x0008)                  \
    X(LVS_SORTASCENDING, 0x0010) X(LVS_SORTDESCENDING, 0x0020) X(LVS_SHAREIMAGELISTS, 0x0040)      \
    X(LVS_NOLABELWRAP, 0x0080) X(LVS_AUTOARRANGE, 0x0100) X(LVS_EDITLABELS, 0x0200)                \
    X(LVS_OWNERDRAWFIXED, 0x0400) X(LVS_ALIGNTOP, 0x0000) X(LVS_ALIGNLEFT, 0x0800)                 \
    X(LVS_OWNERDATA, 0x1000) X(LVS_NOSCROLL, 0x2000) X(LVS_NOCOLUMNHEADER, 0x4000)                 \
    X(LVS_NOSORTHEADER, 0x8000)                                                                    \
    X(TVS_HASBUTTONS, 0x0001) X(TVS_HASLINES, 0x0002) X(TVS_LINESATROOT, 0x0004)                   \
    X(TVS_EDITLABELS, 0x0008) X(TVS_DISABLEDRAGDROP, 0x0010) X(TVS_SHOWSELALWAYS, 0x0020)          \
    X(DTS_UPDOWN, 0x0001) X(DTS_SHOWNONE, 0x0002) X(DTS_SHORTDATEFORMAT, 0x0000)                   \
    X(DTS_LONGDATEFORMAT, 0x0004) X(DTS_TIMEFORMAT, 0x0009) X(DTS_APPCANPARSE, 0x0010)             \
    X(DTS_RIGHTALIGN, 0x0020)                                                                      \
    /* menu item types and states, classic flags and the extended ones */                          \
    X(MF_STRING, 0x0000) X(MF_GRAYED, 0x0001) X(MF_DISABLED, 0x0002) X(MF_BITMAP, 0x0004)          \
    X(MF_CHECKED, 0x0008) X(MF_POPUP, 0x0010) X(MF_MENUBARBREAK, 0x0020) X(MF_MENUBREAK, 0x0040)   \
    X(MF_OWNERDRAW, 0x0100) X(MF_SEPARATOR, 0x0800) X(MF_DEFAULT, 0x1000) X(MF_HELP, 0x4000)       \
    X(MF_RIGHTJUSTIFY, 0x4000)                                                                     \
    X(MFT_STRING, 0x0000) X(MFT_BITMAP, 0x0004) X(MFT_MENUBARBREAK, 0x0020)                        \
    X(MFT_MENUBREAK, 0x0040) X(MFT_OWNERDRAW, 0x0100) X(MFT_RADIOCHECK, 0x0200)                    \
    X(MFT_SEPARATOR, 0x0800) X(MFT_RIGHTORDER, 0x2000) X(MFT_RIGHTJUSTIFY, 0x4000)                 \
    X(MFS_ENABLED, 0x0000) X(MFS_UNCHECKED, 0x0000) X(MFS_UNHILITE, 0x0000) X(MFS_GRAYED, 0x0003)  \
    X(MFS_DISABLED, 0x0003) X(MFS_CHECKED, 0x0008) X(MFS_HILITE, 0x0080) X(MFS_DEFAULT, 0x1000)    \
    /* accelerator flags */                                                                        \
    X(FVIRTKEY, 0x01) X(FNOINVERT, 0x02) X(FSHIFT, 0x04) X(FCONTROL, 0x08) X(FALT, 0x10)           \
    /* languages of the LANGUAGE statement */                                                      \
    X(LANG_NEUTRAL, 0x00) X(LANG_ENGLISH, 0x09) X(LANG_HUNGARIAN, 0x0E) X(LANG_POLISH, 0x15)       \
    X(SUBLANG_NEUTRAL, 0x00) X(SUBLANG_DEFAULT, 0x01) X(SUBLANG_SYS_DEFAULT, 0x02)                 \
    X(SUBLANG_ENGLISH_US, 0x01) X(SUBLANG_ENGLISH_UK, 0x02) X(SUBLANG_POLISH_POLAND, 0x01)         \
    X(SUBLANG_HUNGARIAN_HUNGARY, 0x01)

// X(name, value): dialog result and control ids, virtual keys and the framework's command ids (int).
#define VAMBER_WIN_IDS(X)                                                                          \
    X(IDC_STATIC, -1) X(IDOK, 1) X(IDCANCEL, 2) X(IDABORT, 3) X(IDRETRY, 4) X(IDIGNORE, 5)         \
    X(IDYES, 6) X(IDNO, 7) X(IDCLOSE, 8) X(IDHELP, 9)                                              \
    X(VK_BACK, 0x08) X(VK_TAB, 0x09) X(VK_CLEAR, 0x0C) X(VK_RETURN, 0x0D) X(VK_SHIFT, 0x10)        \
    X(VK_CONTROL, 0x11) X(VK_MENU, 0x12) X(VK_PAUSE, 0x13) X(VK_CAPITAL, 0x14)                     \
    X(VK_ESCAPE, 0x1B) X(VK_SPACE, 0x20) X(VK_PRIOR, 0x21) X(VK_NEXT, 0x22) X(VK_END, 0x23)        \
    X(VK_HOME, 0x24) X(VK_LEFT, 0x25) X(VK_UP, 0x26) X(VK_RIGHT, 0x27) X(VK_DOWN, 0x28)            \
    X(VK_SELECT, 0x29) X(VK_PRINT, 0x2A) X(VK_EXECUTE, 0x2B) X(VK_SNAPSHOT, 0x2C)                  \
    X(VK_INSERT, 0x2D) X(VK_DELETE, 0x2E) X(VK_HELP, 0x2F)                                         \
    X(VK_NUMPAD0, 0x60) X(VK_NUMPAD1, 0x61) X(VK_NUMPAD2, 0x62) X(VK_NUMPAD3, 0x63)                \
    X(VK_NUMPAD4, 0x64) X(VK_NUMPAD5, 0x65) X(VK_NUMPAD6, 0x66) X(VK_NUMPAD7, 0x67)                \
    X(VK_NUMPAD8, 0x68) X(VK_NUMPAD9, 0x69) X(VK_MULTIPLY, 0x6A) X(VK_ADD, 0x6B)                   \
    X(VK_SEPARATOR, 0x6C) X(VK_SUBTRACT, 0x6D) X(VK_DECIMAL, 0x6E) X(VK_DIVIDE, 0x6F)              \
    X(VK_F1, 0x70) X(VK_F2, 0x71) X(VK_F3, 0x72) X(VK_F4, 0x73) X(VK_F5, 0x74) X(VK_F6, 0x75)      \
    X(VK_F7, 0x76) X(VK_F8, 0x77) X(VK_F9, 0x78) X(VK_F10, 0x79) X(VK_F11, 0x7A) X(VK_F12, 0x7B)   \
    X(VK_NUMLOCK, 0x90) X(VK_SCROLL, 0x91)                                                         \
    X(ID_SEPARATOR, 0)                                                                             \
    X(ID_FILE_NEW, 0xE100) X(ID_FILE_OPEN, 0xE101) X(ID_FILE_CLOSE, 0xE102)                        \
    X(ID_FILE_SAVE, 0xE103) X(ID_FILE_SAVE_AS, 0xE104) X(ID_FILE_PAGE_SETUP, 0xE105)               \
    X(ID_FILE_PRINT_SETUP, 0xE106) X(ID_FILE_PRINT, 0xE107) X(ID_FILE_PRINT_DIRECT, 0xE108)        \
    X(ID_FILE_PRINT_PREVIEW, 0xE109) X(ID_FILE_MRU_FILE1, 0xE110) X(ID_FILE_MRU_FILE2, 0xE111)     \
    X(ID_FILE_MRU_FILE3, 0xE112) X(ID_FILE_MRU_FILE4, 0xE113) X(ID_FILE_MRU_FILE5, 0xE114)         \
    X(ID_FILE_MRU_FILE6, 0xE115) X(ID_FILE_MRU_FILE7, 0xE116) X(ID_FILE_MRU_FILE8, 0xE117)         \
    X(ID_FILE_MRU_FILE9, 0xE118) X(ID_FILE_MRU_FILE10, 0xE119) X(ID_FILE_MRU_FILE11, 0xE11A)       \
    X(ID_FILE_MRU_FILE12, 0xE11B) X(ID_FILE_MRU_FILE13, 0xE11C) X(ID_FILE_MRU_FILE14, 0xE11D)      \
    X(ID_FILE_MRU_FILE15, 0xE11E) X(ID_FILE_MRU_FILE16, 0xE11F)                                    \
    X(ID_EDIT_CLEAR, 0xE120) X(ID_EDIT_CLEAR_ALL, 0xE121) X(ID_EDIT_COPY, 0xE122)                  \
    X(ID_EDIT_CUT, 0xE123) X(ID_EDIT_FIND, 0xE124) X(ID_EDIT_PASTE, 0xE125)                        \
    X(ID_EDIT_PASTE_LINK, 0xE126) X(ID_EDIT_PASTE_SPECIAL, 0xE127) X(ID_EDIT_REPEAT, 0xE128)       \
    X(ID_EDIT_REPLACE, 0xE129) X(ID_EDIT_SELECT_ALL, 0xE12A) X(ID_EDIT_UNDO, 0xE12B)               \
    X(ID_EDIT_REDO, 0xE12C)                                                                        \
    X(ID_WINDOW_NEW, 0xE130) X(ID_WINDOW_ARRANGE, 0xE131) X(ID_WINDOW_CASCADE, 0xE132)             \
    X(ID_WINDOW_TILE_HORZ, 0xE133) X(ID_WINDOW_TILE_VERT, 0xE134) X(ID_WINDOW_SPLIT, 0xE135)       \
    X(ID_APP_ABOUT, 0xE140) X(ID_APP_EXIT, 0xE141) X(ID_HELP_INDEX, 0xE142)                        \
    X(ID_HELP_FINDER, 0xE143) X(ID_HELP_USING, 0xE144) X(ID_CONTEXT_HELP, 0xE145)                  \
    X(ID_HELP, 0xE146) X(ID_DEFAULT_HELP, 0xE147) X(ID_NEXT_PANE, 0xE150) X(ID_PREV_PANE, 0xE151)  \
    X(ID_VIEW_TOOLBAR, 0xE800) X(ID_VIEW_STATUS_BAR, 0xE801)                                       \
    X(AFX_IDW_TOOLBAR, 0xE800) X(AFX_IDW_STATUS_BAR, 0xE801)

// Turns one X(name, value) entry into a typed constant. DWORD is needed because flags reach bit
// 31: WS_POPUP is 0x80000000, which a signed 32-bit int cannot hold. Combinations then stay
// unsigned, as in WS_POPUP | WS_BORDER | WS_SYSMENU = 0x80880000, the value of WS_POPUPWINDOW.
// 'inline' lets many source files include this header and share one definition. The semicolon
// belongs to the macro because the lists separate their entries with nothing but spaces.
#define VAMBER_WIN_FLAG_CONSTANT(name, value) inline constexpr DWORD name = DWORD(value);
// Ids are signed because IDC_STATIC is -1; as a DWORD it would become 4294967295 and no longer
// compare equal to -1 in wider arithmetic. Command ids such as ID_FILE_MRU_FILE1, 0xE110 or 57616,
// fit an int but not a signed 16-bit number. The sixteen recent-file ids must stay consecutive,
// 0xE110 to 0xE11F: CWinApp maps them as one range and subtracts the first to get the list index,
// so a gap or a foreign id in between would select the wrong entry.
#define VAMBER_WIN_ID_CONSTANT(name, value) inline constexpr int name = int(value);
// Both lists expand into the same scope, so a name may occur once across the two, and a repeated
// one does not compile. Equal values are allowed: WS_GROUP and WS_MINIMIZEBOX are both 0x00020000,
// and the kind of window decides which is meant. Not every entry is a single bit. Button types
// count upwards within BS_TYPEMASK, so BS_AUTORADIOBUTTON (9) also contains the bit of
// BS_DEFPUSHBUTTON (1); mask first, then compare. WS_CAPTION is WS_BORDER and WS_DLGFRAME
// together, so test for the whole value. Entries of 0, such as WS_OVERLAPPED, cannot be tested
// with & at all.
VAMBER_WIN_FLAGS(VAMBER_WIN_FLAG_CONSTANT)
VAMBER_WIN_IDS(VAMBER_WIN_ID_CONSTANT)
#undef VAMBER_WIN_FLAG_CONSTANT
#undef VAMBER_WIN_ID_CONSTANT

namespace WinStyles {

// One spelling with its number. Looking up by name has a single answer, because the names are
// unique, but looking up by number has not: 0x0001 is BS_DEFPUSHBUTTON, ES_CENTER, SS_CENTER and
// several more, so turning a number back into a name needs to know which group it belongs to. The
// struct has no constructor, so the table below can be filled from plain braces at compile time.
struct Name {
    // Points to a string literal made from the identifier itself, so it lasts for the whole
    // program and is not to be freed. The spelling is exactly that of the constant, including
    // case. Compare the characters, not the pointers, since equal text from elsewhere has another
    // address.
    const char* name;
    // Wider than both constant types so that each keeps its value: WS_POPUP stays 2147483648,
    // where a 32-bit int would make it negative, and IDC_STATIC stays -1, where a DWORD would make
    // it 4294967295. Code that narrows it again has to choose the type that suits the entry, DWORD
    // for flags and int for ids.
    long long value;
};

// Every name above with its value, for the resource compiler.
#define VAMBER_WIN_NAME_ENTRY(name, value) {#name, static_cast<long long>(name)},
// Built from the same two lists as the constants, so a new entry in a list appears here without
// further work. Each row reads the constant and not the number in the list: the WS_POPUP entry
// becomes {"WS_POPUP", 2147483648}. The constants must therefore be defined above this point.
// Flags come first and ids after them, in list order and not sorted by name or value, so a binary
// search would not work on it. The length is deduced and there is no closing empty row; loop over
// the array itself or take its size.
inline constexpr Name kNames[] = {VAMBER_WIN_FLAGS(VAMBER_WIN_NAME_ENTRY) VAMBER_WIN_IDS(VAMBER_WIN_NAME_ENTRY)};
#undef VAMBER_WIN_NAME_ENTRY

} // namespace WinStyles
