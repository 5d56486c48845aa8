// The resource compiler: turns a deliverable's resource scripts (one per language) into one C++
// source of constant tables that registers itself with the resource chain.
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

} // namespace

// Adds the resources of 'from' to 'into' (a script of the same language); an id that both give
// for the same kind of resource is an error, since one of them would be lost.
template <typename Map>
void MergeTable(Map& into, Map& from, const Script::Script& intoScript, const std::string& fromPath, const char* kind)
{
    for (auto& [id, value] : from) {
        if (into.count(id))
            throw CompileError(fromPath, 0, std::string(kind) + " " + std::to_string(id) + " is also in " + intoScript.path);
        into.emplace(id, std::move(value));
    }
}

void MergeScript(Script::Script& into, Script::Script&& from)
{
    MergeTable(into.strings, from.strings, into, from.path, "string");
    MergeTable(into.dialogs, from.dialogs, into, from.path, "dialog");
    MergeTable(into.menus, from.menus, into, from.path, "menu");
    MergeTable(into.accelerators, from.accelerators, into, from.path, "accelerator table");
    MergeTable(into.toolbars, from.toolbars, into, from.path, "toolbar");
    MergeTable(into.bitmaps, from.bitmaps, into, from.path, "bitmap");
    MergeTable(into.icons, from.icons, into, from.path, "icon");
    into.dependencies.insert(from.dependencies.begin(), from.dependencies.end());
}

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
            // Several scripts of one language (one per part of the program) make one table.
            auto same = std::find_if(scripts.begin(), scripts.end(),
                                     [&](const Script::Script& other) { return other.language == script.language; });
            if (same == scripts.end())
                scripts.push_back(std::move(script));
            else
                MergeScript(*same, std::move(script));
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
