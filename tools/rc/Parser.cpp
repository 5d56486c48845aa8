/*
 * Recursive-descent parser that turns the tokens of one resource script into a Script holding
 * strings, dialogs, menus, accelerator tables, toolbars and PNG images, filed by numeric id.
 * Parse() picks a statement from the next token, reads the id and type, and hands over to the
 * method for that type, which fills its own map in m_script. The methods share m_lex, which moves
 * forward with one token of lookahead, so each must consume exactly its own statement and leave
 * the next token unread. Errors go to Fail, which does not return, so code after a check can rely
 * on what was checked.
 */
#include "Parser.h"

#include "CompileError.h"
#include "core/WinStyles.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Every control starts from these bits, so a script need not write them. They reach Style() as
// initial bits, so NOT WS_VISIBLE can still clear one.
constexpr DWORD kControlBase = WS_CHILD | WS_VISIBLE;

// Statements that declare one control of a predefined class, with the style they imply.
// 'typeMask' is the field that holds the kind of control within the style (see Parser::Style).
struct ControlKind {
    const char* keyword;
    const char* className;
    // Does not include kControlBase; Control() adds it.
    DWORD style;
    // 0 means there is no such field, and written terms are then simply added to the implied
    // style.
    DWORD typeMask;
    // When false, the statement starts directly with the control id.
    bool hasText;
};

constexpr DWORD kComboTypeMask = CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST;

// CONTROL and ICON are missing here because their fields differ in order or in what may be left
// out; Control() handles them before it searches this table.
constexpr ControlKind kControls[] = {
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, SS_TYPEMASK, true},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, SS_TYPEMASK, true},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, SS_TYPEMASK, true},
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, BS_TYPEMASK, true},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, BS_TYPEMASK, true},
    {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, BS_TYPEMASK, true},
    {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, BS_TYPEMASK, true},
    {"STATE3", "BUTTON", BS_3STATE | WS_TABSTOP, BS_TYPEMASK, true},
    {"AUTO3STATE", "BUTTON", BS_AUTO3STATE | WS_TABSTOP, BS_TYPEMASK, true},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON | WS_TABSTOP, BS_TYPEMASK, true},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, BS_TYPEMASK, true},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX, BS_TYPEMASK, true},
    {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, 0, false},
    {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, kComboTypeMask, false},
    {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, 0, false},
    {"SCROLLBAR", "SCROLLBAR", SBS_HORZ, 0, false},
};

constexpr const char* kPredefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// Upper case name of a predefined class, or "" for any other class.
std::string PredefinedClass(const std::string& name)
{
    // The comparison ignores case but the table's spelling is returned, so "Button" and "button"
    // are both stored as "BUTTON".
    for (const char* c : kPredefinedClasses)
        if (strcasecmp(c, name.c_str()) == 0)
            return c;
    return "";
}

constexpr const char* kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                          "PURE", "IMPURE", "SHARED", "NONSHARED"};

// An option sets bits in the item's type or in its state, which are separate fields; the unused
// one is 0.
struct MenuOption {
    const char* keyword;
    UINT type, state;
};
// INACTIVE takes MF_DISABLED (2) because MFS_DISABLED has the same value as MFS_GRAYED (3) and
// would also dim the item.
constexpr MenuOption kMenuOptions[] = {
    {"CHECKED", 0, MFS_CHECKED},          {"GRAYED", 0, MFS_GRAYED},
    {"INACTIVE", 0, MF_DISABLED},         {"HELP", MFT_RIGHTJUSTIFY, 0},
    {"MENUBARBREAK", MFT_MENUBARBREAK, 0}, {"MENUBREAK", MFT_MENUBREAK, 0},
};

struct AcceleratorOption {
    const char* keyword;
    BYTE flag;
};
constexpr AcceleratorOption kAcceleratorOptions[] = {
    {"ASCII", 0}, {"VIRTKEY", FVIRTKEY}, {"NOINVERT", FNOINVERT},
    {"SHIFT", FSHIFT}, {"CONTROL", FCONTROL}, {"ALT", FALT},
};

// Language named by the file: <deliverable>.<en|pl|hu>.rc, or 0.
unsigned FileLanguage(const std::string& path)
{
    // "app.pl.rc" has the stem "app.pl", whose extension is ".pl", giving LANG_POLISH. "app.rc"
    // leaves no second extension and gives 0. The match is case-sensitive.
    const std::string lang = std::filesystem::path(path).stem().extension().string();
    return lang == ".en" ? LANG_ENGLISH : lang == ".pl" ? LANG_POLISH : lang == ".hu" ? LANG_HUNGARIAN : 0;
}

} // namespace

Parser::Parser(const std::string& path) : m_lex(path)
{
    m_script.path = path;
    for (const WinStyles::Name& n : WinStyles::kNames)
        m_builtins.emplace(n.name, n.value);
}

bool Parser::Is(const Token& t, const char* keyword)
{
    // Punctuation must match exactly, keywords in any case. A string token matches nothing, so the
    // text "END" in quotes cannot close a block.
    if (t.kind == Token::Punct)
        return t.text == keyword;
    return t.kind == Token::Name && strcasecmp(t.text.c_str(), keyword) == 0;
}

std::string Parser::Describe(const Token& t)
{
    switch (t.kind) {
    case Token::Name: return "'" + t.text + "'";
    case Token::Number: return "number " + t.text;
    case Token::String: return "a string";
    case Token::Punct: return "'" + t.text + "'";
    case Token::End: break;
    }
    return "the end of the file";
}

bool Parser::Accept(const char* keywordOrPunct)
{
    // The token is consumed only on a match, so callers can try one alternative after another
    // without having to back up.
    if (!Is(m_lex.Peek(), keywordOrPunct))
        return false;
    m_lex.Next();
    return true;
}

void Parser::Expect(const char* keywordOrPunct)
{
    if (!Accept(keywordOrPunct))
        Fail(m_lex.Peek(), std::string("expected '") + keywordOrPunct + "', found " + Describe(m_lex.Peek()));
}

// The two spellings are interchangeable, even within one block: BEGIN may be closed by }.
bool Parser::AcceptBegin() { return Accept("BEGIN") || Accept("{"); }
bool Parser::AcceptEnd() { return Accept("END") || Accept("}"); }

void Parser::ExpectBegin()
{
    if (!AcceptBegin())
        Fail(m_lex.Peek(), "expected BEGIN, found " + Describe(m_lex.Peek()));
}

// Numeric expressions: operators of one precedence applied left to right, as the resource
// compiler of the framework evaluates them.
long long Parser::Expression()
{
    // '|' binds loosest, so whole terms are combined: 1 | 2 + 4 is 1 | 6, which is 7.
    long long v = Term();
    while (Accept("|"))
        v |= Term();
    return v;
}

long long Parser::Term()
{
    // '&' ranks equal to '+' and '-', unlike in C: 6 & 3 + 1 is (6 & 3) + 1 = 3 here, where C
    // would give 6 & 4 = 4.
    long long v = Unary();
    for (;;) {
        if (Accept("+"))
            v += Unary();
        else if (Accept("-"))
            v -= Unary();
        else if (Accept("&"))
            v &= Unary();
        else
            return v;
    }
}

long long Parser::Unary()
{
    // A copy, since later reads move the lexer on while this token is still needed for the error
    // messages.
    const Token t = m_lex.Next();
    if (Is(t, "-"))
        return -Unary();
    // The complement is taken in 64 bits, so ~0 is -1. Style() cuts the result to 32 bits, while
    // Number() refuses it where the minimum is 0.
    if (Is(t, "~"))
        return ~Unary();
    if (Is(t, "(")) {
        const long long v = Expression();
        Expect(")");
        return v;
    }
    if (t.kind == Token::Number)
        return t.value;
    if (t.kind == Token::Name) {
        // Tested before the lookup so that a misplaced NOT gets its own message and not "undefined
        // name".
        if (Is(t, "NOT"))
            Fail(t, "NOT is only allowed in a style");
        auto b = m_builtins.find(t.text);
        if (b == m_builtins.end())
            Fail(t, "undefined name '" + t.text + "'");
        return b->second;
    }
    Fail(t, "expected a number, found " + Describe(t));
}

// A style: flags combined with '|', each "NOT flag" clearing what the statement's default or an
// earlier term set. The kind of control is a number in the low bits ('typeMask'), not a flag: a
// written kind replaces the one the statement implies (COMBOBOX with CBS_DROPDOWN is a drop-down,
// 2, not CBS_SIMPLE | CBS_DROPDOWN, which would be a drop-list), and later terms combine with it.
std::uint32_t Parser::Style(std::uint32_t initial, std::uint32_t typeMask)
{
    std::uint32_t style = initial;
    bool typeWritten = false;
    do {
        // NOT takes a single operand, read with Unary(). To clear several flags, repeat NOT or put
        // them in parentheses: NOT (A | B).
        if (Accept("NOT")) {
            style &= ~static_cast<std::uint32_t>(Unary());
            // In a do-while loop, continue goes to the condition, so the '|' before the next term
            // is still consumed.
            continue;
        }
        const auto term = static_cast<std::uint32_t>(Term());
        // Only the first term with kind bits clears the implied kind. A term whose kind is 0 does
        // not count as written: RTEXT with SS_LEFT keeps SS_RIGHT. With a typeMask of 0 this
        // branch is not entered.
        if ((term & typeMask) && !typeWritten) {
            style &= ~typeMask;
            typeWritten = true;
        }
        style |= term;
    } while (Accept("|"));
    return style;
}

long long Parser::Number(const char* what, long long min, long long max)
{
    // Kept so that a range error points at the start of the expression, not at the token after it.
    // Both limits are inclusive, and the check comes before callers narrow the value.
    const Token at = m_lex.Peek();
    const long long v = Expression();
    if (v < min || v > max)
        Fail(at, std::string(what) + " " + std::to_string(v) + " is out of range " + std::to_string(min) + ".." +
                     std::to_string(max));
    return v;
}

// One string, or several adjacent ones joined.
std::string Parser::String(const char* what)
{
    const Token t = m_lex.Next();
    if (t.kind != Token::String)
        Fail(t, std::string("expected ") + what + " in quotes, found " + Describe(t));
    std::string s = t.text;
    // Joining stops at the first token that is not a string, so two separate texts need something
    // between them, such as a comma or a number.
    while (m_lex.Peek().kind == Token::String)
        s += m_lex.Next().text;
    return s;
}

Script::Script Parser::Parse()
{
    for (;;) {
        const Token t = m_lex.Peek();
        if (t.kind == Token::End)
            break;
        if (Is(t, "LANGUAGE")) {
            m_lex.Next();
            Language();
            continue;
        }
        if (Is(t, "STRINGTABLE")) {
            m_lex.Next();
            StringTable();
            continue;
        }
        // Ids defined by #define arrive here as numbers. A name still left is either a built-in
        // constant, which may start an id expression, or a misspelt statement or undefined id.
        if (t.kind == Token::Name && !m_builtins.count(t.text))
            Fail(t, "unknown keyword '" + t.text + "'");
        if (t.kind != Token::Name && t.kind != Token::Number && !Is(t, "("))
            Fail(t, "expected a resource id, found " + Describe(t));
        const unsigned id = ResourceId();
        // Passed on to the handlers as the position for "defined twice" errors; Image() also uses
        // it to tell icons from bitmaps.
        const Token type = m_lex.Next();
        if (Is(type, "DIALOGEX") || Is(type, "DIALOG"))
            Dialog(id, type);
        else if (Is(type, "MENU") || Is(type, "MENUEX"))
            Menu(id, Is(type, "MENUEX"), type);
        else if (Is(type, "ACCELERATORS"))
            Accelerators(id, type);
        else if (Is(type, "TOOLBAR"))
            Toolbar(id, type);
        else if (Is(type, "BITMAP"))
            Image(id, type, m_script.bitmaps);
        else if (Is(type, "ICON"))
            Image(id, type, m_script.icons);
        else if (type.kind == Token::Name)
            Fail(type, "unknown keyword '" + type.text + "'");
        else
            Fail(type, "expected a resource type, found " + Describe(type));
    }

    // The language can be settled only here, because a LANGUAGE statement may stand anywhere in
    // the script, even inside a dialog. Either source is enough, but if both are present they must
    // agree; 0 means not given.
    const unsigned byName = FileLanguage(m_script.path);
    const Token end = m_lex.Peek();
    if (m_script.language == 0 && byName == 0)
        Fail(end, "no LANGUAGE statement, and the file name does not end in .en.rc, .pl.rc or .hu.rc");
    if (m_script.language == 0)
        m_script.language = byName;
    else if (byName != 0 && byName != m_script.language)
        Fail(end, "the LANGUAGE statement does not match the language in the file name");
    // Headers are collected while tokens are read, so the list is complete only once the end is
    // reached. Image() has already added the image files.
    m_script.dependencies.insert(m_lex.Includes().begin(), m_lex.Includes().end());
    // The move is explicit because m_script is a member, which a plain return would copy. It
    // leaves m_script moved-from, so one Parser serves one call of Parse().
    return std::move(m_script);
}

// Applies to the whole script even when the statement stands inside one resource. Repeating the
// same language is allowed.
void Parser::Language()
{
    const Token at = m_lex.Peek();
    const long long primary = Expression();
    ExpectComma();
    Expression(); // sublanguage: the chain selects by primary language only
    // This also refuses LANG_NEUTRAL, whose value 0 would otherwise look like "no language yet".
    if (primary != LANG_ENGLISH && primary != LANG_POLISH && primary != LANG_HUNGARIAN)
        Fail(at, "language " + std::to_string(primary) + " is not supported (English, Polish, Hungarian)");
    if (m_script.language != 0 && m_script.language != primary)
        Fail(at, "a script holds one language; write another script for another language");
    m_script.language = static_cast<unsigned>(primary);
}

// Memory options have no effect on the result; they are read and dropped, in any order and number.
void Parser::ResourceOptions()
{
    for (bool more = true; more;) {
        more = false;
        // After a match, the short circuit skips the rest of this pass and the outer loop starts
        // over. The loop ends after a pass that accepts nothing.
        for (const char* option : kMemoryOptions)
            more = more || Accept(option);
    }
}

// Of these statements only LANGUAGE is kept; the other values are parsed to get past them.
void Parser::CommonStatements()
{
    for (;;) {
        if (Accept("LANGUAGE"))
            Language();
        else if (Accept("CHARACTERISTICS") || Accept("VERSION"))
            Expression();
        else
            return;
    }
}

// Looks in one map only, so a dialog and a menu may share an id. It must run before operator[]
// creates the entry, or every resource would seem to be a duplicate.
template <typename Map>
void Parser::CheckNew(Map& map, unsigned id, const Token& at, const char* what)
{
    if (map.count(id))
        Fail(at, std::string(what) + " " + std::to_string(id) + " is defined twice");
}

void Parser::StringTable()
{
    ResourceOptions();
    CommonStatements();
    ExpectBegin();
    while (!AcceptEnd()) {
        const Token at = m_lex.Peek();
        // Without this check, a missing END would be reported as a missing number.
        if (at.kind == Token::End)
            Fail(at, "STRINGTABLE without END");
        const unsigned id = static_cast<unsigned>(Number("string id", 0, 0xFFFF));
        Accept(",");
        // All string tables of the script share this one map, so an id repeated in another
        // STRINGTABLE is refused too.
        CheckNew(m_script.strings, id, at, "string");
        m_script.strings[id] = String("the string");
    }
}

void Parser::Dialog(unsigned id, const Token& at)
{
    CheckNew(m_script.dialogs, id, at, "dialog");
    ResourceOptions();
    // Built locally and moved into the map at the end, so the map receives a dialog only after its
    // END has been read.
    Script::Dialog d;
    d.x = static_cast<int>(Number("x", -32768, 32767));
    ExpectComma();
    d.y = static_cast<int>(Number("y", -32768, 32767));
    ExpectComma();
    d.cx = static_cast<int>(Number("width", 0, 32767));
    ExpectComma();
    d.cy = static_cast<int>(Number("height", 0, 32767));
    if (Accept(","))
        Expression(); // help id
    // The default for a dialog without STYLE. A STYLE statement starts from 0 and so replaces
    // these bits instead of adding to them.
    d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    bool caption = false, font = false;
    for (;;) {
        if (Accept("STYLE")) {
            d.style = Style(0);
        } else if (Accept("EXSTYLE")) {
            d.exStyle = Style(0);
        } else if (Accept("CAPTION")) {
            d.caption = String("the caption");
            caption = true;
        } else if (Accept("FONT")) {
            d.fontSize = static_cast<unsigned>(Number("font size", 0, 0xFFFF));
            ExpectComma();
            d.fontFace = String("the font face");
            if (Accept(",")) {
                // Weight and italic come as a pair: once a weight is given, the italic flag must
                // follow. The character set may still be left out.
                d.fontWeight = static_cast<unsigned>(Number("font weight", 0, 1000));
                ExpectComma();
                d.fontItalic = static_cast<unsigned>(Number("italic flag", 0, 1));
                if (Accept(","))
                    d.fontCharset = static_cast<unsigned>(Number("character set", 0, 255));
            }
            font = true;
        } else if (Accept("MENU")) {
            d.menuId = ResourceId();
        } else if (Accept("CLASS")) {
            d.className = String("the class name");
        } else if (Accept("LANGUAGE")) {
            Language();
        } else if (Accept("CHARACTERISTICS") || Accept("VERSION")) {
            Expression();
        } else {
            break;
        }
    }
    // Added after the loop because the statements may come in any order: a STYLE after CAPTION
    // would overwrite WS_CAPTION if it were set at once. The same holds for DS_SETFONT, which
    // tells Windows that the template carries font data.
    if (caption)
        d.style |= WS_CAPTION;
    if (font)
        d.style |= DS_SETFONT;
    if (!AcceptBegin()) {
        const Token t = m_lex.Peek();
        Fail(t, t.kind == Token::Name ? "unknown keyword '" + t.text + "' in a dialog"
                                      : "expected BEGIN, found " + Describe(t));
    }
    while (!AcceptEnd()) {
        const Token keyword = m_lex.Next();
        // Control() would also refuse the end of the file, but with a message that does not
        // mention the missing END.
        if (keyword.kind == Token::End)
            Fail(keyword, "dialog without END");
        d.controls.push_back(Control(keyword));
    }
    m_script.dialogs[id] = std::move(d);
}

Script::Control Parser::Control(const Token& keyword)
{
    Script::Control c;
    // A quoted text goes to c.text, and a numeric expression is taken as the id of an image. The
    // other field keeps its initial value.
    auto textOrImage = [&]() {
        if (m_lex.Peek().kind == Token::String)
            c.text = String("the text");
        else
            c.imageId = static_cast<unsigned>(Number("image id", 0, 0xFFFF));
        ExpectComma();
    };
    // -1 is allowed as the usual id of controls that the program does not address, such as static
    // labels.
    auto controlId = [&]() { c.id = static_cast<int>(Number("control id", -1, 0xFFFF)); };
    // Returns false only when an optional size was left out; cx and cy then keep their initial
    // values.
    auto rectangle = [&](bool sizeOptional) {
        c.x = static_cast<int>(Number("x", -32768, 32767));
        ExpectComma();
        c.y = static_cast<int>(Number("y", -32768, 32767));
        // The comma decides: once it is consumed, both width and height are required.
        if (sizeOptional && !Accept(","))
            return false;
        if (!sizeOptional)
            ExpectComma();
        c.cx = static_cast<int>(Number("width", 0, 32767));
        ExpectComma();
        c.cy = static_cast<int>(Number("height", 0, 32767));
        return true;
    };
    auto exStyleAndHelp = [&]() {
        if (Accept(",")) {
            c.exStyle = Style(0);
            if (Accept(","))
                Expression(); // help id
        }
    };

    // Here class and style come before the rectangle; the other statements have an optional style
    // after it.
    if (Is(keyword, "CONTROL")) {
        textOrImage();
        controlId();
        ExpectComma();
        const Token cls = m_lex.Next();
        if (cls.kind == Token::String) {
            const std::string predefined = PredefinedClass(cls.text);
            // Another class keeps its spelling and must be in quotes; an unquoted name is accepted
            // only for a predefined class.
            c.className = predefined.empty() ? cls.text : predefined;
        } else if (cls.kind == Token::Name && !PredefinedClass(cls.text).empty()) {
            c.className = PredefinedClass(cls.text);
        } else {
            Fail(cls, "expected a window class, found " + Describe(cls));
        }
        ExpectComma();
        c.style = Style(kControlBase);
        ExpectComma();
        rectangle(false);
        exStyleAndHelp();
        return c;
    }
    if (Is(keyword, "ICON")) {
        textOrImage();
        controlId();
        ExpectComma();
        c.className = "STATIC";
        c.style = kControlBase | SS_ICON;
        // A style can follow only a written size. With no size, rectangle() returns false and the
        // comma is not tried.
        if (rectangle(true) && Accept(",")) {
            // SS_CENTERIMAGE lies outside the mask and is added to SS_ICON, while SS_BITMAP lies
            // inside it and replaces SS_ICON.
            c.style = Style(c.style, SS_TYPEMASK);
            exStyleAndHelp();
        }
        return c;
    }
    for (const ControlKind& kind : kControls) {
        if (!Is(keyword, kind.keyword))
            continue;
        if (kind.hasText) {
            c.text = String("the control's text");
            ExpectComma();
        }
        controlId();
        ExpectComma();
        rectangle(false);
        c.className = kind.className;
        // Set first so that it holds when no style is written, then passed to Style() as the
        // initial value. This lets EDITTEXT with NOT WS_BORDER drop its implied border.
        c.style = kControlBase | kind.style;
        if (Accept(",")) {
            c.style = Style(c.style, kind.typeMask);
            exStyleAndHelp();
        }
        return c;
    }
    if (keyword.kind == Token::Name)
        Fail(keyword, "unknown keyword '" + keyword.text + "' in a dialog");
    Fail(keyword, "expected a control statement, found " + Describe(keyword));
}

void Parser::Menu(unsigned id, bool extended, const Token& at)
{
    CheckNew(m_script.menus, id, at, "menu");
    ResourceOptions();
    CommonStatements();
    // The items are parsed straight into the stored menu, so the entry exists before its block has
    // been read.
    Script::Menu& menu = m_script.menus[id];
    menu.extended = extended;
    MenuBlock(extended, menu.items);
}

// Calls MenuItem() for each entry, which calls back here for the block of a POPUP, so submenus can
// nest to any depth. The END consumed here closes this level only.
void Parser::MenuBlock(bool extended, std::vector<Script::MenuItem>& items)
{
    ExpectBegin();
    while (!AcceptEnd()) {
        const Token keyword = m_lex.Next();
        // The end of the file fails this test too, so a menu without END stops here instead of
        // looping.
        if (!Is(keyword, "MENUITEM") && !Is(keyword, "POPUP")) {
            if (keyword.kind == Token::Name)
                Fail(keyword, "unknown keyword '" + keyword.text + "' in a menu");
            Fail(keyword, "expected MENUITEM or POPUP, found " + Describe(keyword));
        }
        items.push_back(MenuItem(extended, keyword));
    }
}

Script::MenuItem Parser::MenuItem(bool extended, const Token& keyword)
{
    Script::MenuItem item;
    item.popup = Is(keyword, "POPUP");
    // A separator has no text or id, so it returns before those are read. This short form works in
    // both MENU and MENUEX.
    if (!item.popup && Accept("SEPARATOR")) {
        item.type = MFT_SEPARATOR;
        return item;
    }
    item.text = String("the item's text");
    if (extended) {
        // "text" [, id [, type [, state [, help id]]]], any field may be left empty
        auto field = [&](unsigned& into) {
            // The result tells whether a comma was there, not whether a value was: in "Open", 5, ,
            // 8 the id is 5, the type keeps its default and the state is 8.
            if (!Accept(","))
                return false;
            const Token next = m_lex.Peek();
            if (!Is(next, ",") && !Is(next, "BEGIN") && !Is(next, "{") && !Is(next, "MENUITEM") &&
                !Is(next, "POPUP") && !Is(next, "END") && !Is(next, "}"))
                into = static_cast<unsigned>(Expression());
            return true;
        };
        unsigned help = 0;
        // The && chain stops at the first missing comma, so later fields keep their defaults. A
        // help id is read for a POPUP only, and its value is dropped.
        if (field(item.id) && field(item.type) && field(item.state) && item.popup)
            field(help);
    } else {
        // In a plain MENU a POPUP has no command id, so its options follow the text directly.
        if (!item.popup) {
            ExpectComma();
            item.id = static_cast<unsigned>(Number("command id", 0, 0xFFFF));
        }
        for (;;) {
            const bool comma = Accept(",");
            const MenuOption* found = nullptr;
            for (const MenuOption& option : kMenuOptions)
                if (Accept(option.keyword))
                    found = &option;
            // Without a comma, the token belongs to what comes next, such as BEGIN or another
            // item, and is left unread. After a comma an option is required.
            if (!found) {
                const Token& t = m_lex.Peek();
                if (comma)
                    Fail(t, t.kind == Token::Name ? "unknown keyword '" + t.text + "' in a menu"
                                                  : "expected a menu option, found " + Describe(t));
                break;
            }
            item.type |= found->type;
            item.state |= found->state;
        }
    }
    if (item.popup)
        MenuBlock(extended, item.children);
    return item;
}

void Parser::Accelerators(unsigned id, const Token& at)
{
    CheckNew(m_script.accelerators, id, at, "accelerator table");
    ResourceOptions();
    CommonStatements();
    ExpectBegin();
    std::vector<Script::Accelerator>& table = m_script.accelerators[id];
    while (!AcceptEnd()) {
        // The copy is used after the options have been read, both to tell a quoted key from a
        // number and to place errors.
        const Token event = m_lex.Peek();
        if (event.kind == Token::End)
            Fail(event, "ACCELERATORS without END");
        Script::Accelerator a;
        std::string character;
        long long key = 0;
        if (event.kind == Token::String)
            character = String("the key");
        else
            key = Expression();
        ExpectComma();
        a.command = static_cast<unsigned>(Number("command id", 0, 0xFFFF));
        while (Accept(",")) {
            const Token option = m_lex.Next();
            const AcceleratorOption* found = nullptr;
            for (const AcceleratorOption& o : kAcceleratorOptions)
                if (Is(option, o.keyword))
                    found = &o;
            if (!found)
                Fail(option, option.kind == Token::Name ? "unknown keyword '" + option.text + "' in accelerators"
                                                        : "expected an accelerator option, found " + Describe(option));
            a.flags |= found->flag;
        }
        // The meaning of a quoted key depends on VIRTKEY, which comes after it, so the key is
        // converted only once all options are known.
        const bool virtualKey = a.flags & FVIRTKEY;
        if (event.kind == Token::String) {
            // A lone "^" has size 1 and is therefore the ordinary character, not the start of a
            // control key.
            const bool control = character.size() == 2 && character[0] == '^';
            if (character.size() != 1 && !control)
                Fail(event, "an accelerator key is one character, or ^ and a letter");
            // The cast matters for bytes above 127: where char is signed they would be negative,
            // which std::isalpha and std::toupper do not accept.
            unsigned char c = static_cast<unsigned char>(character.back());
            if (control) {
                if (virtualKey || !std::isalpha(c))
                    Fail(event, "^ needs a letter and cannot be used with VIRTKEY");
                // Gives the ASCII control code: "^C" becomes 'C' - 'A' + 1 = 3. Both cases of the
                // letter give the same code.
                key = std::toupper(c) - 'A' + 1;
            } else {
                // Virtual key codes of letters equal their upper case ASCII codes, so "a" with
                // VIRTKEY becomes 65. Without VIRTKEY it stays 97, and case matters.
                key = virtualKey && std::isalpha(c) ? std::toupper(c) : c;
            }
        }
        // Can fail only for a key written as a number; a quoted key fits in one byte.
        if (key < 0 || key > 0xFFFF)
            Fail(event, "accelerator key " + std::to_string(key) + " is out of range");
        // ALT is not in this test and may be used with a character key as well.
        if (!virtualKey && (a.flags & (FSHIFT | FCONTROL)))
            Fail(event, "SHIFT and CONTROL need a VIRTKEY accelerator");
        a.key = static_cast<unsigned>(key);
        table.push_back(a);
    }
}

void Parser::Toolbar(unsigned id, const Token& at)
{
    CheckNew(m_script.toolbars, id, at, "toolbar");
    ResourceOptions();
    Script::Toolbar& bar = m_script.toolbars[id];
    bar.width = static_cast<unsigned>(Number("button width", 1, 0xFFFF));
    ExpectComma();
    bar.height = static_cast<unsigned>(Number("button height", 1, 0xFFFF));
    ExpectBegin();
    while (!AcceptEnd()) {
        const Token t = m_lex.Next();
        // Command ids start at 1 because 0 in the button list stands for a separator.
        if (Is(t, "BUTTON"))
            bar.buttons.push_back(static_cast<unsigned>(Number("command id", 1, 0xFFFF)));
        else if (Is(t, "SEPARATOR"))
            bar.buttons.push_back(0);
        else if (t.kind == Token::Name)
            Fail(t, "unknown keyword '" + t.text + "' in a toolbar");
        else
            Fail(t, "expected BUTTON or SEPARATOR, found " + Describe(t));
    }
}

void Parser::Image(unsigned id, const Token& at, std::map<unsigned, std::vector<unsigned char>>& into)
{
    CheckNew(into, id, at, Is(at, "ICON") ? "icon" : "bitmap");
    ResourceOptions();
    const Token name = m_lex.Peek();
    const std::string file = String("the PNG file name");
    // The name is relative to the script's folder, not to the current directory. An absolute name
    // replaces the folder.
    const std::filesystem::path path = std::filesystem::path(m_script.path).parent_path() / file;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(name, "cannot open image file '" + file + "'");
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is compared first so that memcmp does not read past the end of a short or empty
    // file. Icons are held to the same PNG signature as bitmaps.
    if (bytes.size() < sizeof kPng || std::memcmp(bytes.data(), kPng, sizeof kPng) != 0)
        Fail(name, "'" + file + "' is not a PNG file");
    m_script.dependencies.insert(path.string());
    // The file's bytes are stored whole and unchanged; nothing after the signature is examined
    // here.
    into[id] = std::move(bytes);
}
