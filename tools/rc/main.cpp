// The resource compiler: turns a deliverable's resource scripts into one C++ source of constant
// tables that registers itself with the resource chain. Scripts of one language (the LANGUAGE
// statement of each) are joined into one table; a resource that two of them define is a fault.
//
//   vamber_rc --module <name> --kind program|library --output <file.cpp> [--depfile <file.d>] <script.rc>...
//
// Faults are printed as "file:line: error: message" and end the program with status 1.
#include "CompileError.h"
#include "Emitter.h"
#include "Parser.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace {

int Usage()
{
    std::cerr << "usage: vamber_rc --module <name> --kind program|library --output <file.cpp> "
                 "[--depfile <file.d>] <script.rc>...\n";
    return 2;
}

// Writes the file only when its text changes, so an unchanged script rebuilds nothing.
bool WriteIfChanged(const std::string& path, const std::string& text)
{
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::ostringstream current;
        current << old.rdbuf();
        if (current.str() == text)
            return true;
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string DepfileEscape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

// Moves the entries of 'from' into 'into'; an id that both hold is a fault.
template <typename Map>
void Join(Map& into, Map& from, const char* what, const Script::Script& a, const Script::Script& b)
{
    for (auto& [id, value] : from)
        if (!into.emplace(id, std::move(value)).second)
            throw CompileError(b.path, 0, std::string(what) + " " + std::to_string(id) + " is also defined in " + a.path);
}

void Join(Script::Script& into, Script::Script& from)
{
    Join(into.strings, from.strings, "string", into, from);
    Join(into.dialogs, from.dialogs, "dialog", into, from);
    Join(into.menus, from.menus, "menu", into, from);
    Join(into.accelerators, from.accelerators, "accelerator table", into, from);
    Join(into.toolbars, from.toolbars, "toolbar", into, from);
    Join(into.bitmaps, from.bitmaps, "bitmap", into, from);
    Join(into.icons, from.icons, "icon", into, from);
    into.dependencies.insert(from.dependencies.begin(), from.dependencies.end());
}

} // namespace

int main(int argc, char** argv)
{
    std::string module, kind, output, depfile;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--module" ? &module : arg == "--kind" ? &kind : arg == "--output" ? &output
                             : arg == "--depfile" ? &depfile : nullptr;
        if (value) {
            if (++i == argc)
                return Usage();
            *value = argv[i];
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            inputs.push_back(arg);
        }
    }
    if (module.empty() || output.empty() || inputs.empty() || (kind != "program" && kind != "library"))
        return Usage();

    std::vector<Script::Script> scripts;
    try {
        for (const std::string& input : inputs) {
            Script::Script script = Parser(input).Parse();
            auto same = std::find_if(scripts.begin(), scripts.end(),
                                     [&](const Script::Script& other) { return other.language == script.language; });
            if (same != scripts.end())
                Join(*same, script);
            else
                scripts.push_back(std::move(script));
        }
    } catch (const CompileError& e) {
        std::cerr << e.file << ":" << e.line << ": error: " << e.what() << "\n";
        return 1;
    }

    std::ostringstream source;
    EmitSource(source, module, kind == "program", scripts);
    if (!WriteIfChanged(output, source.str())) {
        std::cerr << output << ": error: cannot write: " << std::strerror(errno) << "\n";
        return 1;
    }
    if (!depfile.empty()) {
        std::set<std::string> dependencies;
        for (const Script::Script& script : scripts)
            dependencies.insert(script.dependencies.begin(), script.dependencies.end());
        std::ostringstream deps;
        deps << DepfileEscape(output) << ":";
        for (const std::string& dependency : dependencies)
            deps << " \\\n  " << DepfileEscape(dependency);
        deps << "\n";
        if (!WriteIfChanged(depfile, deps.str())) {
            std::cerr << depfile << ": error: cannot write: " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    return 0;
}
