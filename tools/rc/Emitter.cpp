#include "Emitter.h"

#include <cstdio>

namespace {

// A C++ literal of Windows-1250 bytes. Octal escapes have at most three digits, so a following
// digit never joins them.
std::string Literal(const std::string& bytes)
{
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

// Name of an array and its count, or "nullptr, 0" for an empty one (C++ has no empty arrays).
std::string Span(const std::string& name, std::size_t count)
{
    return count ? name + ", " + std::to_string(count) : "nullptr, 0";
}

class Writer {
public:
    Writer(std::ostream& out, std::string prefix) : m_out(out), m_prefix(std::move(prefix)) {}

    std::string Strings(const std::map<unsigned, std::string>& strings)
    {
        const std::string name = m_prefix + "strings";
        if (strings.empty())
            return Span(name, 0);
        m_out << "const StringEntry " << name << "[] = {\n";
        for (const auto& [id, text] : strings)
            m_out << "    {" << id << ", " << Literal(text) << "},\n";
        m_out << "};\n";
        return Span(name, strings.size());
    }

    std::string Dialogs(const std::map<unsigned, Script::Dialog>& dialogs)
    {
        const std::string name = m_prefix + "dialogs";
        if (dialogs.empty())
            return Span(name, 0);
        for (const auto& [id, d] : dialogs) {
            if (d.controls.empty())
                continue;
            m_out << "const DialogControl " << m_prefix << "dialog" << id << "[] = {\n";
            for (const Script::Control& c : d.controls)
                m_out << "    {" << Literal(c.className) << ", " << Literal(c.text) << ", " << c.imageId << ", " << c.id
                      << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << ", " << Hex(c.style) << ", "
                      << Hex(c.exStyle) << "},\n";
            m_out << "};\n";
        }
        m_out << "const DialogTemplate " << name << "[] = {\n";
        for (const auto& [id, d] : dialogs)
            m_out << "    {" << id << ", " << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << Hex(d.style)
                  << ", " << Hex(d.exStyle) << ", " << Literal(d.caption) << ", " << Literal(d.fontFace) << ", "
                  << d.fontSize << ", " << d.fontWeight << ", " << d.fontItalic << ", " << d.fontCharset << ", "
                  << Literal(d.className) << ", " << d.menuId << ", "
                  << Span(m_prefix + "dialog" + std::to_string(id), d.controls.size()) << "},\n";
        m_out << "};\n";
        return Span(name, dialogs.size());
    }

    std::string Menus(const std::map<unsigned, Script::Menu>& menus)
    {
        const std::string name = m_prefix + "menus";
        if (menus.empty())
            return Span(name, 0);
        std::vector<std::string> items;
        for (const auto& [id, menu] : menus)
            items.push_back(MenuItems(menu.items));
        m_out << "const MenuTemplate " << name << "[] = {\n";
        std::size_t i = 0;
        for (const auto& [id, menu] : menus)
            m_out << "    {" << id << ", " << (menu.extended ? "true" : "false") << ", " << items[i++] << "},\n";
        m_out << "};\n";
        return Span(name, menus.size());
    }

    std::string Accelerators(const std::map<unsigned, std::vector<Script::Accelerator>>& tables)
    {
        const std::string name = m_prefix + "accelerators";
        if (tables.empty())
            return Span(name, 0);
        for (const auto& [id, entries] : tables) {
            if (entries.empty())
                continue;
            m_out << "const AcceleratorEntry " << m_prefix << "accelerators" << id << "[] = {\n";
            for (const Script::Accelerator& a : entries)
                m_out << "    {" << a.flags << ", " << a.key << ", " << a.command << "},\n";
            m_out << "};\n";
        }
        m_out << "const AcceleratorTable " << name << "[] = {\n";
        for (const auto& [id, entries] : tables)
            m_out << "    {" << id << ", " << Span(m_prefix + "accelerators" + std::to_string(id), entries.size()) << "},\n";
        m_out << "};\n";
        return Span(name, tables.size());
    }

    std::string Toolbars(const std::map<unsigned, Script::Toolbar>& toolbars)
    {
        const std::string name = m_prefix + "toolbars";
        if (toolbars.empty())
            return Span(name, 0);
        for (const auto& [id, bar] : toolbars) {
            if (bar.buttons.empty())
                continue;
            m_out << "const UINT " << m_prefix << "toolbar" << id << "[] = {";
            for (unsigned button : bar.buttons)
                m_out << button << ", ";
            m_out << "};\n";
        }
        m_out << "const ToolbarTemplate " << name << "[] = {\n";
        for (const auto& [id, bar] : toolbars)
            m_out << "    {" << id << ", " << bar.width << ", " << bar.height << ", "
                  << Span(m_prefix + "toolbar" + std::to_string(id), bar.buttons.size()) << "},\n";
        m_out << "};\n";
        return Span(name, toolbars.size());
    }

    std::string Images(const char* kind, const std::map<unsigned, std::vector<unsigned char>>& images)
    {
        const std::string name = m_prefix + kind;
        if (images.empty())
            return Span(name, 0);
        for (const auto& [id, bytes] : images) {
            m_out << "const unsigned char " << name << id << "[] = {";
            for (std::size_t i = 0; i < bytes.size(); ++i)
                m_out << (i % 20 ? "" : "\n    ") << unsigned(bytes[i]) << ",";
            m_out << "\n};\n";
        }
        m_out << "const ImageResource " << name << "[] = {\n";
        for (const auto& [id, bytes] : images)
            m_out << "    {" << id << ", " << name << id << ", " << bytes.size() << "},\n";
        m_out << "};\n";
        return Span(name, images.size());
    }

private:
    // Children are written before their parents, which refer to them.
    std::string MenuItems(const std::vector<Script::MenuItem>& items)
    {
        std::vector<std::string> children;
        for (const Script::MenuItem& item : items)
            children.push_back(item.children.empty() ? "nullptr, 0" : MenuItems(item.children));
        const std::string name = m_prefix + "menuItems" + std::to_string(m_menuArrays++);
        m_out << "const MenuItem " << name << "[] = {\n";
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Script::MenuItem& item = items[i];
            m_out << "    {" << Literal(item.text) << ", " << item.id << ", " << Hex(item.type) << ", " << Hex(item.state)
                  << ", " << (item.popup ? "true" : "false") << ", " << children[i] << "},\n";
        }
        m_out << "};\n";
        return Span(name, items.size());
    }

    std::ostream& m_out;
    std::string m_prefix;
    int m_menuArrays = 0;
};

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
        Writer w(out, language + "_");
        std::string table = "    {" + Literal(module) + ", ModuleKind::" + (program ? "Program" : "Library") +
                            ", " + language;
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
    out << "};\n\n"
        << "struct Registration {\n"
        << "    Registration() { for (const ResourceTable& t : kTables) RegisterTable(t); }\n"
        << "    ~Registration() { for (const ResourceTable& t : kTables) UnregisterTable(t); }\n"
        << "} registration;\n\n"
        << "} // namespace\n";
}
