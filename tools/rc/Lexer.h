// Tokens of a resource script after the preprocessor: #include of headers that #define the ids,
// #define/#undef, the #if family, and names replaced by their definitions. String literals come
// out decoded and converted from the script's UTF-8 to Windows-1250.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Token {
    enum Kind { Name, Number, String, Punct, End } kind = End;
    std::string text; // name, punctuation, or the string's Windows-1250 bytes
    long long value = 0;
    std::string file;
    int line = 0;
};

class Lexer {
public:
    explicit Lexer(const std::string& path);

    Token Next();
    const Token& Peek();

    // Every file read so far beside the script itself (headers), for the build's dependencies.
    const std::set<std::string>& Includes() const { return m_includes; }

    [[noreturn]] void Fail(const Token& at, const std::string& message) const;

private:
    struct Source {
        std::string path;
        std::string text;
        std::size_t pos = 0;
        int line = 1;
        bool lineStart = true;
    };

    void Push(const std::string& path);
    bool Skip(Source& s); // skips blanks and comments; false at the end of the source
    Token Scan(Source& s); // the token at the current, non-blank position
    Token ScanString(Source& s, Token t);
    std::string ReadDirectiveLine(Source& s);
    std::vector<Token> Tokenize(const std::string& text, const Source& at);
    void Directive(Source& s);
    bool Condition(const std::vector<Token>& tokens, std::size_t& i, const Token& at);
    bool Active() const;
    void Expand(const Token& name, int depth, std::vector<Token>& out);

    std::vector<std::unique_ptr<Source>> m_sources;
    std::vector<Token> m_pending; // expanded definition, next token last
    Token m_peeked;
    bool m_hasPeeked = false;
    std::map<std::string, std::vector<Token>> m_defines;
    struct Conditional {
        bool active;    // this branch is taken
        bool taken;     // some branch of this #if was taken
        bool outer;     // the enclosing region is active
    };
    std::vector<Conditional> m_conditionals;
    std::set<std::string> m_includes;
};
