/*
 * Turns parsed resource scripts into the text of one C++ source. EmitSource makes a Writer for
 * each script; the Writer's methods write constant arrays straight to the output and return a
 * "name, count" text that refers to them. EmitSource gathers those texts into one table row per
 * script and writes kTables after all the arrays it points at. Definitions must come before their
 * uses in the generated source, so nested data goes out first: controls before dialogs, submenus
 * before the menus that open them, image bytes before the image list.
 */
#include "Emitter.h"

#include <cstdio>
#include <sstream>

namespace {

// A C++ literal of Windows-1250 bytes. Octal escapes have at most three digits, so a following
// digit never joins them.
std::string Literal(const std::string& bytes)
{
    // Control bytes and bytes from 0x7F up become octal, so the generated source is plain ASCII:
    // byte 0xB3 is written as \263 and a newline as \012. The question mark is escaped too, so
    // that no two of them can start a trigraph. The loop variable is unsigned so that high bytes
    // do not turn negative in the comparisons and in the format.
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F || c == '?') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Hex(unsigned v)
{
    char s[16];
    std::snprintf(s, sizeof s, "0x%08Xu", v);
    return s;
}

// "{a, b, c}" from the values' stream forms.
template <typename... T>
std::string Braced(const T&... values)
{
    // An argument may itself hold several fields: the "name, count" text from Array fills two
    // members of the row, a pointer and a size. Strings must already have been through Literal,
    // because they are inserted here as they are.
    std::ostringstream row;
    const char* separator = "";
    row << "{";
    ((row << separator << values, separator = ", "), ...);
    row << "}";
    return row.str();
}

const char* Bool(bool v) { return v ? "true" : "false"; }

class Writer {
public:
    Writer(std::ostream& out, std::string prefix) : m_out(out), m_prefix(std::move(prefix)) {}

    std::string Strings(const std::map<unsigned, std::string>& strings)
    {
        return Array("StringEntry", "strings", strings, [](const auto& s) { return Braced(s.first, Literal(s.second)); });
    }

    std::string Dialogs(const std::map<unsigned, Script::Dialog>& dialogs)
    {
        // The control arrays are written in a loop of their own and their references kept by
        // dialog id. Calling Array for them inside the row function below would not work: by then
        // the opening of the dialogs array is already in the output, and the controls would land
        // in the middle of it. Menus, Accelerators and Toolbars follow the same two steps.
        std::map<unsigned, std::string> controls;
        for (const auto& [id, d] : dialogs)
            controls[id] = Array("DialogControl", "dialog" + std::to_string(id), d.controls, [](const Script::Control& c) {
                return Braced(Literal(c.className), Literal(c.text), c.imageId, c.id, c.x, c.y, c.cx, c.cy,
                              Hex(c.style), Hex(c.exStyle));
            });
        return Array("DialogTemplate", "dialogs", dialogs, [&](const auto& e) {
            const Script::Dialog& d = e.second;
            return Braced(e.first, d.x, d.y, d.cx, d.cy, Hex(d.style), Hex(d.exStyle), Literal(d.caption),
                          Literal(d.fontFace), d.fontSize, d.fontWeight, d.fontItalic, d.fontCharset,
                          Literal(d.className), d.menuId, controls[e.first]);
        });
    }

    std::string Menus(const std::map<unsigned, Script::Menu>& menus)
    {
        std::map<unsigned, std::string> items;
        for (const auto& [id, menu] : menus)
            items[id] = MenuItems(menu.items);
        return Array("MenuTemplate", "menus", menus,
                     [&](const auto& m) { return Braced(m.first, Bool(m.second.extended), items[m.first]); });
    }

    std::string Accelerators(const std::map<unsigned, std::vector<Script::Accelerator>>& tables)
    {
        std::map<unsigned, std::string> entries;
        for (const auto& [id, table] : tables)
            entries[id] = Array("AcceleratorEntry", "accelerators" + std::to_string(id), table,
                                [](const Script::Accelerator& a) { return Braced(a.flags, a.key, a.command); });
        return Array("AcceleratorTable", "accelerators", tables,
                     [&](const auto& t) { return Braced(t.first, entries[t.first]); });
    }

    std::string Toolbars(const std::map<unsigned, Script::Toolbar>& toolbars)
    {
        std::map<unsigned, std::string> buttons;
        for (const auto& [id, bar] : toolbars)
            buttons[id] = Array("UINT", "toolbar" + std::to_string(id), bar.buttons,
                                [](unsigned button) { return std::to_string(button); });
        return Array("ToolbarTemplate", "toolbars", toolbars, [&](const auto& t) {
            return Braced(t.first, t.second.width, t.second.height, buttons[t.first]);
        });
    }

    std::string Images(const std::string& kind, const std::map<unsigned, std::vector<unsigned char>>& images)
    {
        for (const auto& [id, bytes] : images) {
            m_out << "const unsigned char " << m_prefix << kind << id << "[] = {";
            // The conversion to unsigned makes the stream write a number; an unsigned char would
            // be written as a raw character. A line break comes before every twentieth value,
            // starting with the first.
            for (std::size_t i = 0; i < bytes.size(); ++i)
                m_out << (i % 20 ? "" : "\n    ") << unsigned(bytes[i]) << ",";
            m_out << "\n};\n";
        }
        // No map of references is needed here, since the name of each byte array can be rebuilt
        // from kind and id. The list is named by the kind alone, so with the prefix "Polish_" the
        // list "Polish_bitmap" refers to "Polish_bitmap101".
        return Array("ImageResource", kind, images, [&](const auto& image) {
            return Braced(image.first, m_prefix + kind + std::to_string(image.first), image.second.size());
        });
    }

private:
    // Writes "const <type> <prefix><name>[] = {rows};" and returns the array and its count for the
    // table that refers to it; "nullptr, 0" and nothing written for no items (C++ has no empty arrays).
    template <typename Items, typename Row>
    std::string Array(const char* type, const std::string& name, const Items& items, Row row)
    {
        if (items.empty())
            return "nullptr, 0";
        m_out << "const " << type << " " << m_prefix << name << "[] = {\n";
        for (const auto& item : items)
            m_out << "    " << row(item) << ",\n";
        m_out << "};\n";
        return m_prefix + name + ", " + std::to_string(items.size());
    }

    // Children are written before their parents, which refer to them.
    std::string MenuItems(const std::vector<Script::MenuItem>& items)
    {
        if (items.empty())
            return "nullptr, 0";
        // The recursion runs to the end before this level writes anything, which puts the deepest
        // submenus first. An item without children contributes "nullptr, 0".
        std::vector<std::string> children;
        for (const Script::MenuItem& item : items)
            children.push_back(MenuItems(item.children));
        std::size_t i = 0;
        // The number is taken after the children took theirs. For a menu with one popup of two
        // plain items, the popup's items become menuItems0 and the menu's own row menuItems1. The
        // counter runs on through all menus of the script, so names do not repeat. The use of i++
        // relies on Array calling the row function once per item, in order.
        return Array("MenuItem", "menuItems" + std::to_string(m_menuArrays++), items, [&](const Script::MenuItem& item) {
            return Braced(Literal(item.text), item.id, Hex(item.type), Hex(item.state), Bool(item.popup), children[i++]);
        });
    }

    std::ostream& m_out;
    std::string m_prefix;
    int m_menuArrays = 0;
};

// The result is used both as the language value in the table and as the prefix of the array names.
// Any language other than the two tested counts as English.
const char* LanguageName(unsigned language)
{
    return language == 0x15 ? "Polish" : language == 0x0E ? "Hungarian" : "English";
}

} // namespace

void EmitSource(std::ostream& out, const std::string& module, bool program, const std::vector<Script::Script>& scripts)
{
    out << "// Resources of " << module << ", generated by the resource compiler from its scripts.\n"
        << "#include \"core/Resources.h\"\n\n"
        << "namespace {\n\nusing namespace Resources;\n\n";
    std::vector<std::string> tables;
    for (const Script::Script& script : scripts) {
        const std::string language = LanguageName(script.language);
        out << "// " << script.path << "\n";
        // The prefix keeps the arrays of different scripts apart in one namespace. It comes from
        // the language alone, so the scripts of a call must differ in the name that LanguageName
        // gives them.
        Writer w(out, language + "_");
        std::string table = "    {" + Literal(module) + ", ModuleKind::" + (program ? "Program" : "Library") +
                            ", " + language;
        // Elements of a braced list are evaluated from left to right, so the arrays are written in
        // this order. The same order fixes the position of each pointer and count in the
        // ResourceTable row and has to match the members of that type.
        for (const std::string& part :
             {w.Strings(script.strings), w.Dialogs(script.dialogs), w.Menus(script.menus),
              w.Accelerators(script.accelerators), w.Toolbars(script.toolbars), w.Images("bitmap", script.bitmaps),
              w.Images("icon", script.icons)})
            table += ",\n        " + part;
        tables.push_back(table + "},\n");
        out << "\n";
    }
    out << "const ResourceTable kTables[] = {\n";
    for (const std::string& table : tables)
        out << table;
    // The generated object registers the tables from its constructor during static initialisation
    // and takes them back in its destructor. It is defined after kTables, which both loops read.
    out << "};\n\n"
        << "struct Registration {\n"
        << "    Registration() { for (const ResourceTable& t : kTables) RegisterTable(t); }\n"
        << "    ~Registration() { for (const ResourceTable& t : kTables) UnregisterTable(t); }\n"
        << "} registration;\n\n"
        << "} // namespace\n";
}
