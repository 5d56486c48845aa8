// The compiled form of the resource scripts: plain constant data that the resource compiler emits
// into each deliverable and the windows layer turns into widgets. Texts are Windows-1250 bytes,
// styles and flags carry the numbers of core/WinStyles.h, sizes are in dialog units. Every array of
// a table is sorted by id.
#pragma once

#include "core/Types.h"

#include <cstddef>

namespace Resources {

// Language identifiers as the framework's primary language ids.
enum Language : WORD { English = 0x09, Polish = 0x15, Hungarian = 0x0E };

// Whether a table belongs to the program (searched first) or to one of its libraries.
enum class ModuleKind : BYTE { Program, Library };

struct StringEntry {
    UINT id;
    const char* text;
};

struct DialogControl {
    // Window class: "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" for the
    // predefined classes (upper case whatever the script wrote), else the class named in a CONTROL
    // statement as written ("msctls_progress32", "SysListView32", ...).
    const char* className;
    const char* text; // "" when the control has none
    UINT imageId;     // icon or bitmap resource the text names by number (ICON controls), else 0
    int id;           // -1 for IDC_STATIC
    short x, y, cx, cy;
    DWORD style; // the statement's default style with the script's flags applied; WS_CHILD included
    DWORD exStyle;
};

struct DialogTemplate {
    UINT id;
    short x, y, cx, cy;
    DWORD style; // WS_CAPTION added by CAPTION, DS_SETFONT by FONT, as the framework's compiler does
    DWORD exStyle;
    const char* caption;   // "" when none
    const char* fontFace;  // "" when the template has no FONT statement
    WORD fontSize;         // points
    WORD fontWeight;
    BYTE fontItalic;
    BYTE fontCharset;
    const char* className; // CLASS statement, "" when none
    UINT menuId;           // MENU statement, 0 when none
    const DialogControl* controls; // in the script's order, which is the tab order
    std::size_t controlCount;
};

struct MenuItem {
    const char* text; // "" for a separator
    UINT id;          // command id; 0 for a classic popup
    UINT type;        // MFT_* (MFT_SEPARATOR, MFT_MENUBREAK, MFT_MENUBARBREAK, MFT_RIGHTJUSTIFY, ...)
    UINT state;       // MFS_* (MFS_GRAYED, MFS_CHECKED, MFS_DEFAULT, ...)
    bool popup;
    const MenuItem* children; // items of a popup in order, nullptr when none
    std::size_t childCount;
};

struct MenuTemplate {
    UINT id;
    bool extended; // MENUEX (MENU items carry the same numbers after translation of their flags)
    const MenuItem* items; // the menu bar's items
    std::size_t count;
};

struct AcceleratorEntry {
    BYTE flags; // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key;   // virtual key with FVIRTKEY, else the Windows-1250 character code
    WORD command;
};

struct AcceleratorTable {
    UINT id;
    const AcceleratorEntry* entries;
    std::size_t count;
};

struct ToolbarTemplate {
    UINT id;
    WORD buttonWidth, buttonHeight;
    const UINT* buttons; // command ids in order; 0 is a separator. The image strip is BITMAP <id>.
    std::size_t count;
};

// A BITMAP or ICON resource: the bytes of the PNG file the script names.
struct ImageResource {
    UINT id;
    const unsigned char* data;
    std::size_t size;
};

// Everything one resource script holds: one deliverable in one language.
struct ResourceTable {
    const char* module; // deliverable, e.g. "Tolmar"
    ModuleKind kind;
    Language language;
    const StringEntry* strings; std::size_t stringCount;
    const DialogTemplate* dialogs; std::size_t dialogCount;
    const MenuTemplate* menus; std::size_t menuCount;
    const AcceleratorTable* accelerators; std::size_t acceleratorCount;
    const ToolbarTemplate* toolbars; std::size_t toolbarCount;
    const ImageResource* bitmaps; std::size_t bitmapCount;
    const ImageResource* icons; std::size_t iconCount;
};

} // namespace Resources
