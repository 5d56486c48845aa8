// Reads one resource script into a Script::Script. Any keyword, name or construct outside the
// supported subset is a CompileError at its file and line, never skipped.
#pragma once

#include "Lexer.h"
#include "Script.h"

#include <cstdint>
#include <map>
#include <string>

class Parser {
public:
    explicit Parser(const std::string& path);
    Script::Script Parse();

private:
    // Token helpers; keywords compare without regard to case, as the resource-script language does.
    static bool Is(const Token& t, const char* keyword);
    static std::string Describe(const Token& t);
    [[noreturn]] void Fail(const Token& at, const std::string& message) const { m_lex.Fail(at, message); }
    bool Accept(const char* keywordOrPunct);
    void Expect(const char* keywordOrPunct);
    void ExpectComma() { Expect(","); }
    bool AcceptBegin();
    void ExpectBegin();
    bool AcceptEnd();

    long long Expression();
    long long Term();
    long long Unary();
    // 'typeMask': the field of the control's kind (BS_TYPEMASK, ...) within the statement's style.
    std::uint32_t Style(std::uint32_t initial, std::uint32_t typeMask = 0);
    long long Number(const char* what, long long min, long long max);
    unsigned ResourceId() { return static_cast<unsigned>(Number("resource id", 1, 0xFFFF)); }
    std::string String(const char* what);

    void Language();
    void ResourceOptions(); // memory options after the type, ignored as the framework ignores them
    void CommonStatements(); // LANGUAGE, CHARACTERISTICS, VERSION before BEGIN
    void StringTable();
    void Dialog(unsigned id, const Token& at);
    Script::Control Control(const Token& keyword);
    void Menu(unsigned id, bool extended, const Token& at);
    Script::MenuItem MenuItem(bool extended, const Token& keyword);
    void MenuBlock(bool extended, std::vector<Script::MenuItem>& items);
    void Accelerators(unsigned id, const Token& at);
    void Toolbar(unsigned id, const Token& at);
    void Image(unsigned id, const Token& at, std::map<unsigned, std::vector<unsigned char>>& into);

    template <typename Map>
    void CheckNew(Map& map, unsigned id, const Token& at, const char* what);

    mutable Lexer m_lex;
    Script::Script m_script;
    std::map<std::string, long long> m_builtins;
};
