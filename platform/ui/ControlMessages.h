// Notification codes, messages and structures of the standard controls (buttons, edits, lists,
// combo boxes, spins, sliders, progress bars, list views, date-time pickers, scroll bars), with
// their Windows numbers, as the controls send them to their parents.
#pragma once

#include "core/DateTime.h"
#include "ui/WinMessages.h"

using LPINT = int*;
using LPBOOL = BOOL*;

// WM_COMMAND notification codes.
constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7;
// Edit codes start at 0x0100, so they do not collide with the button, list box and combo box
// codes, which lie between 0 and 10.
constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
               EN_MAXTEXT = 0x0501;
// List box codes reuse the small numbers of other controls: 1 is both LBN_SELCHANGE and
// CBN_SELCHANGE, while 4 is LBN_SETFOCUS but CBN_KILLFOCUS. A WM_COMMAND handler must know which
// control sent the code before it can read it.
constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
               CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
constexpr UINT STN_CLICKED = 0, STN_DBLCLK = 1;

// Control messages that generic code sends to any control.
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;

// Error results of list and combo boxes.
constexpr int LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;
// Zero is also the index of the first item, so a result has to be tested against the negative
// values and not for being non-zero.
constexpr int CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2;

// Owner-drawn items (DRAWITEMSTRUCT).
constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
// These are bits that may be set together: a selected item with the focus carries 0x0001 | 0x0010
// = 0x0011, so each is tested with &. The ODT_ values are plain numbers and are compared with ==.
constexpr UINT ODS_SELECTED = 0x0001, ODS_GRAYED = 0x0002, ODS_DISABLED = 0x0004, ODS_CHECKED = 0x0008,
               ODS_FOCUS = 0x0010;

// WM_NOTIFY codes shared by the common controls.
constexpr UINT NM_FIRST = 0u - 0u;
// The codes count down from zero in unsigned arithmetic, which wraps by definition: NM_CLICK is 0
// - 2 = 0xFFFFFFFE.
constexpr UINT NM_CLICK = NM_FIRST - 2, NM_DBLCLK = NM_FIRST - 3, NM_RETURN = NM_FIRST - 4,
               NM_RCLICK = NM_FIRST - 5, NM_SETFOCUS = NM_FIRST - 7, NM_KILLFOCUS = NM_FIRST - 8;

// Up-down controls.
constexpr UINT UDN_DELTAPOS = 0u - 722u;
// The range is symmetric, -32767 to 32767, so -32768 lies outside it.
constexpr int UD_MAXVAL = 0x7fff, UD_MINVAL = -UD_MAXVAL;
// The NMHDR comes first in this and the other notification structures, because WM_NOTIFY carries
// the address of the header and the receiver casts it to the whole structure.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    // The step is only proposed: iPos is still the position before it.
    int iDelta = 0;
};
using LPNMUPDOWN = NMUPDOWN*;
// Once an arrow has been held for nSec seconds, the position moves by nInc at a time.
struct UDACCEL {
    UINT nSec = 0;
    UINT nInc = 0;
};

// Trackbar scroll codes (WM_HSCROLL/WM_VSCROLL from a slider).
constexpr UINT TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4,
               TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;

// Progress bars.
struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

// Scroll bars.
// Scroll bars of GetScrollInfo
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2;
// SIF_ALL is 0x01 | 0x02 | 0x04 | 0x10 = 0x17. It leaves out SIF_DISABLENOSCROLL, which is an
// option and not a field to transfer.
constexpr UINT SIF_RANGE = 0x0001, SIF_PAGE = 0x0002, SIF_POS = 0x0004, SIF_DISABLENOSCROLL = 0x0008,
               SIF_TRACKPOS = 0x0010, SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;

// List views.
constexpr UINT LVN_FIRST = 0u - 100u;
// Counted down from LVN_FIRST with the same wrap: LVN_ITEMCHANGED is -101, or 0xFFFFFF9B.
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0, LVN_ITEMCHANGED = LVN_FIRST - 1, LVN_INSERTITEM = LVN_FIRST - 2,
               LVN_DELETEITEM = LVN_FIRST - 3, LVN_DELETEALLITEMS = LVN_FIRST - 4, LVN_COLUMNCLICK = LVN_FIRST - 8,
               LVN_KEYDOWN = LVN_FIRST - 55;
constexpr UINT LVIS_FOCUSED = 0x0001, LVIS_SELECTED = 0x0002, LVIS_CUT = 0x0004, LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIF_TEXT = 0x0001, LVIF_IMAGE = 0x0002, LVIF_PARAM = 0x0004, LVIF_STATE = 0x0008;
constexpr UINT LVNI_ALL = 0x0000, LVNI_FOCUSED = 0x0001, LVNI_SELECTED = 0x0002, LVNI_ABOVE = 0x0100,
               LVNI_BELOW = 0x0200;
constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;
constexpr UINT LVCF_FMT = 0x0001, LVCF_WIDTH = 0x0002, LVCF_TEXT = 0x0004, LVCF_SUBITEM = 0x0008;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001, LVS_EX_CHECKBOXES = 0x0004, LVS_EX_HEADERDRAGDROP = 0x0010,
                LVS_EX_FULLROWSELECT = 0x0020;
// Negative widths are requests to measure, not pixels, so they must not enter width sums.
constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{};
    LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using NM_LISTVIEW = NMLISTVIEW;
// Repeats the fields of NMLISTVIEW in the same order and adds uKeyFlags at the end, so the two
// must be changed together.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{};
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    LPTSTR pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};
// 'mask' (LVIF_ bits) tells which members count, and 'stateMask' which bits of 'state' do. When
// text is fetched, cchTextMax is the room in the caller's buffer.
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    LPTSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

// Header controls (of a list view).
constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_BEGINTRACK = HDN_FIRST - 6, HDN_DIVIDERDBLCLICK = HDN_FIRST - 5, HDN_ITEMCLICK = HDN_FIRST - 2;
struct NMHEADER {
    NMHDR hdr;
    int iItem = -1;
    int iButton = 0;
    void* pitem = nullptr;
};
using LPNMHEADER = NMHEADER*;

// Date-time pickers.
constexpr UINT DTN_DATETIMECHANGE = 0u - 759u;
constexpr DWORD GDT_ERROR = DWORD(-1), GDT_VALID = 0, GDT_NONE = 1;
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    // 'st' holds a date only with GDT_VALID. A picker set to no date reports GDT_NONE, so the
    // flags are checked first.
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st{};
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;

// Drag list boxes: the registered message DRAGLISTMSGSTRING carries one of these.
inline constexpr const char* DRAGLISTMSGSTRING = "commctrl_DragListMsg";
constexpr UINT DL_BEGINDRAG = WM_USER + 133, DL_DRAGGING = WM_USER + 134, DL_DROPPED = WM_USER + 135,
               DL_CANCELDRAG = WM_USER + 136;
constexpr UINT DL_CURSORSET = 0, DL_STOPCURSOR = 1, DL_COPYCURSOR = 2, DL_MOVECURSOR = 3;
struct DRAGLISTINFO {
    UINT uNotification = 0;
    HWND hWnd = nullptr;
    POINT ptCursor{};
};
using LPDRAGLISTINFO = DRAGLISTINFO*;
