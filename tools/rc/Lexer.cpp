/*
 * Reads a resource script as a stream of tokens and does the preprocessor's work on the way. Next
 * works on the source at the top of m_sources: Skip passes over blanks and comments, Directive
 * handles lines that begin with '#', and Scan cuts one token, which Expand replaces when it names
 * a macro. An #include pushes a further source, which is popped at its end so that reading resumes
 * after the directive. Macros and conditionals are shared by all sources. Errors are thrown as
 * CompileError with file and line.
 */
#include "Lexer.h"

#include "CompileError.h"
#include "core/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Headers of the platform SDK that scripts include for the names of core/WinStyles.h, which the
// compiler knows already.
bool IsSystemHeader(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {"windows.h", "winres.h", "winresrc.h", "afxres.h", "winuser.h", "commctrl.h"})
        if (name == known)
            return true;
    return false;
}

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Limits both the open sources, the script itself included, and the depth of macro expansion. It
// turns a file that includes itself, or macros that refer to each other, into an error instead of
// endless recursion.
constexpr int kMaxNesting = 32;

} // namespace

Lexer::Lexer(const std::string& path) { Push(path); }

void Lexer::Fail(const Token& at, const std::string& message) const { throw CompileError(at.file, at.line, message); }

void Lexer::Push(const std::string& path)
{
    if (m_sources.size() >= kMaxNesting)
        throw CompileError(path, 0, "#include nested too deeply");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CompileError(path, 0, "cannot open file");
    std::ostringstream text;
    text << in.rdbuf();
    // The sources are held by pointer, so the reference to the including source that Next and
    // Directive hold stays valid when m_sources grows.
    auto source = std::make_unique<Source>();
    source->path = path;
    source->text = text.str();
    if (source->text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        source->pos = 3; // byte-order mark
    m_sources.push_back(std::move(source));
}

bool Lexer::Active() const { return m_conditionals.empty() || m_conditionals.back().active; }

const Token& Lexer::Peek()
{
    // One token of lookahead. Fetching it can already run directives and open or close sources;
    // the following Next hands out the stored token without reading on.
    if (!m_hasPeeked) {
        m_peeked = Next();
        m_hasPeeked = true;
    }
    return m_peeked;
}

Token Lexer::Next()
{
    if (m_hasPeeked) {
        m_hasPeeked = false;
        return m_peeked;
    }
    for (;;) {
        // Tokens left from a macro come before any further text. They are not looked up again,
        // because Expand has already resolved the names in them.
        if (!m_pending.empty()) {
            Token t = m_pending.back();
            m_pending.pop_back();
            return t;
        }
        Source& s = *m_sources.back();
        if (!Skip(s)) {
            // The outermost source is not popped, so further calls after the end return End again.
            // The check for an open #if is made here, once all the text has been read.
            if (m_sources.size() == 1) {
                Token end{Token::End, "", 0, s.path, s.line};
                if (!m_conditionals.empty())
                    Fail(end, "#if without #endif");
                return end;
            }
            m_sources.pop_back();
            continue;
        }
        // A '#' counts as a directive when only blanks and comments precede it on its line. This
        // test stands before the one for skipped text, as otherwise the #else or #endif that ends
        // a skipped part would be passed over.
        if (s.lineStart && s.text[s.pos] == '#') {
            ++s.pos;
            Directive(s);
            continue;
        }
        // Skipped text is dropped up to the line end without being scanned, so it may hold
        // characters that Scan would reject. The newline stays for Skip, which counts it and marks
        // the next line start.
        if (!Active()) {
            while (s.pos < s.text.size() && s.text[s.pos] != '\n')
                ++s.pos;
            continue;
        }
        s.lineStart = false;
        Token t = Scan(s);
        // The expansion is stored in reverse because m_pending is read from its back: for a macro
        // defined as 1 | 2 it holds 2, |, 1 and gives out 1 first. A macro with an empty body adds
        // nothing, and the loop goes on to the next token.
        if (t.kind == Token::Name && m_defines.count(t.text)) {
            std::vector<Token> expanded;
            Expand(t, 0, expanded);
            m_pending.insert(m_pending.end(), expanded.rbegin(), expanded.rend());
            continue;
        }
        return t;
    }
}

void Lexer::Expand(const Token& name, int depth, std::vector<Token>& out)
{
    if (depth > kMaxNesting)
        Fail(name, "#define of '" + name.text + "' refers to itself");
    // Bodies are stored unexpanded, so nested names are resolved with the definitions in force at
    // the point of use. Each token is a copy that takes the file and line of the use, which makes
    // later errors point there and not at the #define.
    for (Token t : m_defines.at(name.text)) {
        t.file = name.file;
        t.line = name.line;
        if (t.kind == Token::Name && m_defines.count(t.text))
            Expand(t, depth + 1, out);
        else
            out.push_back(t);
    }
}

bool Lexer::Skip(Source& s)
{
    const std::string& x = s.text;
    while (s.pos < x.size()) {
        char c = x[s.pos];
        if (c == '\n') {
            ++s.line;
            s.lineStart = true;
            ++s.pos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++s.pos;
        } else if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '/') {
            while (s.pos < x.size() && x[s.pos] != '\n')
                ++s.pos;
        } else if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '*') {
            // The starting line is kept for the error message while s.line counts the newlines
            // inside the comment. These do not set lineStart: a '#' after a comment that began
            // behind other text is still no directive.
            const int startLine = s.line;
            s.pos += 2;
            while (s.pos + 1 < x.size() && !(x[s.pos] == '*' && x[s.pos + 1] == '/'))
                s.line += x[s.pos++] == '\n';
            if (s.pos + 1 >= x.size())
                throw CompileError(s.path, startLine, "unterminated comment");
            s.pos += 2;
        } else {
            return true;
        }
    }
    return false;
}

Token Lexer::Scan(Source& s)
{
    const std::string& x = s.text;
    Token t{Token::End, "", 0, s.path, s.line};
    const char c = x[s.pos];
    if (IsNameStart(c)) {
        const std::size_t start = s.pos;
        while (s.pos < x.size() && IsNameChar(x[s.pos]))
            ++s.pos;
        t.kind = Token::Name;
        t.text = x.substr(start, s.pos - start);
        return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        const std::size_t start = s.pos;
        // Only the 0x prefix changes the base; a plain leading zero does not mean octal, so 010 is
        // ten.
        int base = 10;
        if (c == '0' && s.pos + 1 < x.size() && (x[s.pos + 1] == 'x' || x[s.pos + 1] == 'X')) {
            base = 16;
            s.pos += 2;
        }
        unsigned long long value = 0;
        std::size_t digits = 0;
        for (; s.pos < x.size() && std::isxdigit(static_cast<unsigned char>(x[s.pos])); ++s.pos, ++digits) {
            const char d = x[s.pos];
            const int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
            // A letter in a decimal number ends the loop here, and the test for a following name
            // character below then rejects the number, as in 12ab.
            if (v >= base)
                break;
            // The limit is tested after each digit, so value is at most 0xFFFFFFFF before the next
            // multiplication and cannot overflow its 64 bits. 4294967295 is accepted and
            // 4294967296 is refused. A minus sign is a token of its own.
            value = value * base + v;
            if (value > 0xFFFFFFFFull)
                Fail(t, "number too large: " + x.substr(start, s.pos + 1 - start));
        }
        // The suffix letters are accepted and have no effect on the value. strchr also finds the
        // terminating zero of its string, hence the separate test for a zero byte.
        while (s.pos < x.size() && std::strchr("LlUu", x[s.pos]) && x[s.pos] != '\0')
            ++s.pos;
        if (digits == 0 || (s.pos < x.size() && IsNameChar(x[s.pos])))
            Fail(t, "malformed number");
        t.kind = Token::Number;
        t.value = static_cast<long long>(value);
        t.text = x.substr(start, s.pos - start);
        return t;
    }
    if (c == '"')
        return ScanString(s, t);
    // Each punctuation mark is a single token, so && and || arrive as two tokens and are paired in
    // Condition.
    if (std::strchr(",|()+-~&{}!=<>*/", c) && c != '\0') {
        ++s.pos;
        t.kind = Token::Punct;
        t.text = std::string(1, c);
        return t;
    }
    char shown[16];
    std::snprintf(shown, sizeof shown, "0x%02X", static_cast<unsigned char>(c));
    Fail(t, std::string("unexpected character ") + (std::isprint(static_cast<unsigned char>(c)) ? std::string("'") + c + "'" : shown));
}

Token Lexer::ScanString(Source& s, Token t)
{
    const std::string& x = s.text;
    t.kind = Token::String;
    ++s.pos;
    for (;;) {
        if (s.pos >= x.size() || x[s.pos] == '\n')
            Fail(t, "unterminated string");
        const unsigned char c = static_cast<unsigned char>(x[s.pos]);
        if (c == '"') {
            ++s.pos;
            if (s.pos < x.size() && x[s.pos] == '"') { // "" stands for one quote
                t.text += '"';
                ++s.pos;
                continue;
            }
            return t;
        }
        if (c == '\\') {
            const char e = s.pos + 1 < x.size() ? x[s.pos + 1] : '\0';
            switch (e) {
            case 'n': t.text += '\n'; break;
            case 't': t.text += '\t'; break;
            case 'r': t.text += '\r'; break;
            case 'a': t.text += '\b'; break; // right-aligns the rest of a menu item
            case '\\': t.text += '\\'; break;
            case '"': t.text += '"'; break;
            default: Fail(t, std::string("unknown escape sequence '\\") + e + "' in string");
            }
            s.pos += 2;
            continue;
        }
        if (c < 0x80) {
            if (c < 0x20 && c != '\t')
                Fail(t, "control character in string");
            t.text += static_cast<char>(c);
            ++s.pos;
            continue;
        }
        // One UTF-8 sequence, converted to the code page.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0 || c > 0xF4 || s.pos + length > x.size())
            Fail(t, "malformed UTF-8 in string");
        // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. Each further byte adds six bits. The bytes C5 82 give 0x05, then 0x05 <<
        // 6 | 0x02 = 0x142, the Polish letter ł.
        char32_t u = c & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const unsigned char k = static_cast<unsigned char>(x[s.pos + i]);
            if ((k & 0xC0) != 0x80)
                Fail(t, "malformed UTF-8 in string");
            u = (u << 6) | (k & 0x3F);
        }
        // The smallest value that needs each length, indexed by that length. It rejects overlong
        // forms: C0 AF would decode to 0x2F, which is below 0x80. Surrogates and values beyond
        // 0x10FFFF are refused as well.
        static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (u < kMinimum[length] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            Fail(t, "malformed UTF-8 in string");
        const char b = CodePage::FromUnicode(u);
        // A question mark means that the code page lacks the character. A real one cannot be
        // confused with it, as ASCII was handled above.
        if (b == '?') {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
            Fail(t, std::string("character ") + code + " '" + x.substr(s.pos, length) + "' is not in the Windows-1250 code page");
        }
        t.text += b;
        s.pos += length;
    }
}

std::string Lexer::ReadDirectiveLine(Source& s)
{
    std::string line;
    const std::string& x = s.text;
    while (s.pos < x.size() && x[s.pos] != '\n') {
        // A continued line is joined with a blank, so words on either side stay separate. The
        // newline that ends the directive is left unread for Skip.
        if (x[s.pos] == '\\' && s.pos + 1 < x.size() && (x[s.pos + 1] == '\n' || x[s.pos + 1] == '\r')) {
            s.pos = x.find('\n', s.pos) + 1;
            ++s.line;
            line += ' ';
            continue;
        }
        line += x[s.pos++];
    }
    return line;
}

std::vector<Token> Lexer::Tokenize(const std::string& text, const Source& at)
{
    // A temporary source lets Skip and Scan work on the directive's text alone. Macro names are
    // left as they are, which #define, #ifdef and defined rely on. A block comment must also end
    // within this text.
    Source line;
    line.path = at.path;
    line.text = text;
    line.line = at.line;
    line.lineStart = false;
    std::vector<Token> tokens;
    while (Skip(line))
        tokens.push_back(Scan(line));
    return tokens;
}

bool Lexer::Condition(const std::vector<Token>& t, std::size_t& i, const Token& at)
{
    // or := and ('||' and)*; and := unary ('&&' unary)*
    auto pair = [&](const char* op) {
        if (i + 1 < t.size() && t[i].text == op && t[i + 1].text == op && t[i].kind == Token::Punct) {
            i += 2;
            return true;
        }
        return false;
    };
    std::function<bool()> unary = [&]() -> bool {
        if (i >= t.size())
            Fail(at, "incomplete #if expression");
        const Token& k = t[i++];
        if (k.kind == Token::Punct && k.text == "!")
            return !unary();
        if (k.kind == Token::Punct && k.text == "(") {
            const bool v = Condition(t, i, at);
            if (i >= t.size() || t[i++].text != ")")
                Fail(at, "missing ')' in #if expression");
            return v;
        }
        if (k.kind == Token::Number)
            return k.value != 0;
        if (k.kind == Token::Name && k.text == "defined") {
            const bool paren = i < t.size() && t[i].text == "(";
            i += paren;
            if (i >= t.size() || t[i].kind != Token::Name)
                Fail(at, "defined needs a name");
            const bool v = m_defines.count(t[i++].text) > 0;
            if (paren && (i >= t.size() || t[i++].text != ")"))
                Fail(at, "missing ')' after defined");
            return v;
        }
        if (k.kind == Token::Name) {
            auto d = m_defines.find(k.text);
            // An undefined name counts as false. A defined one must have exactly one number as its
            // body; a macro that leads to a number through another macro is refused.
            if (d == m_defines.end())
                return false;
            if (d->second.size() != 1 || d->second[0].kind != Token::Number)
                Fail(at, "#if can only test '" + k.text + "' when it is defined as a number");
            return d->second[0].value != 0;
        }
        Fail(at, "unsupported #if expression");
    };
    auto conjunction = [&]() {
        // The operand is evaluated before it is combined with v, here and in the loop for ||
        // below. With the sides swapped, C++ would skip the call once the result is known, and the
        // operand's tokens would remain unread and be reported as unexpected.
        bool v = unary();
        while (pair("&"))
            v = unary() && v;
        return v;
    };
    bool v = conjunction();
    while (pair("|"))
        v = conjunction() || v;
    return v;
}

void Lexer::Directive(Source& s)
{
    const Token at{Token::End, "", 0, s.path, s.line};
    const std::string text = ReadDirectiveLine(s);
    std::vector<Token> t = Tokenize(text, s);
    // ReadDirectiveLine moved past continuation lines; report at the directive's first line.
    for (Token& k : t)
        k.line = at.line;
    if (t.empty())
        return;
    if (t[0].kind != Token::Name)
        Fail(at, "malformed preprocessor directive");
    const std::string& name = t[0].text;
    auto evaluate = [&]() {
        std::size_t i = 1;
        const bool v = Condition(t, i, at);
        // Condition advances i past what it understood. A comparison such as A == 1 stops after A
        // and is reported here.
        if (i != t.size())
            Fail(at, "unexpected tokens after #" + name + " expression");
        return v;
    };
    if (name == "ifdef" || name == "ifndef" || name == "if") {
        // A conditional inside skipped text is pushed too, so that its #endif closes it and not
        // the outer one. Its expression is not evaluated, and with outer false none of its
        // branches can become active.
        const bool outer = Active();
        bool taken = false;
        if (outer) {
            if (name == "if") {
                taken = evaluate();
            } else {
                if (t.size() != 2 || t[1].kind != Token::Name)
                    Fail(at, "#" + name + " needs one name");
                taken = (m_defines.count(t[1].text) > 0) == (name == "ifdef");
            }
        }
        m_conditionals.push_back({taken, taken, outer});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (m_conditionals.empty())
            Fail(at, "#" + name + " without #if");
        // At most one branch becomes active, as taken remembers that an earlier one was. For #if
        // 0, #elif 1, #else the #elif sets both active and taken, and the #else then finds taken
        // set and stays inactive. The && also keeps an #elif after a taken branch from being
        // evaluated.
        Conditional& c = m_conditionals.back();
        if (name == "endif") {
            m_conditionals.pop_back();
        } else if (name == "else") {
            c.active = c.outer && !c.taken;
            c.taken = true;
        } else {
            c.active = c.outer && !c.taken && evaluate();
            c.taken = c.taken || c.active;
        }
        return;
    }
    // From here on directives have effects of their own, so those in skipped text are ignored,
    // unknown ones included.
    if (!Active())
        return;
    if (name == "define" || name == "undef") {
        if (t.size() < 2 || t[1].kind != Token::Name)
            Fail(at, "#" + name + " needs a name");
        if (name == "undef") {
            m_defines.erase(t[1].text);
            return;
        }
        // The search for the name starts behind the word "define", which may contain it: in
        // "define d 1" it finds position 7, not 0. A '(' directly after the name would mean
        // parameters; after a blank it belongs to the body.
        const std::size_t after = text.find(t[1].text, text.find("define") + 6) + t[1].text.size();
        if (after < text.size() && text[after] == '(')
            Fail(at, "#define with parameters is not supported");
        // A later #define replaces the earlier one without complaint. An empty body is stored as
        // well, so #ifdef sees the name.
        m_defines[t[1].text] = std::vector<Token>(t.begin() + 2, t.end());
        return;
    }
    if (name == "include") {
        std::string file;
        if (t.size() == 2 && t[1].kind == Token::String) {
            file = t[1].text;
        } else {
            const std::size_t open = text.find('<'), close = text.rfind('>');
            if (open == std::string::npos || close == std::string::npos || close < open)
                Fail(at, "#include needs \"file\" or <file>");
            file = text.substr(open + 1, close - open - 1);
        }
        if (IsSystemHeader(std::filesystem::path(file).filename().string()))
            return;
        // The path is taken relative to the folder of the file that holds the directive, not to
        // the current folder. There is no further search path.
        const std::filesystem::path resolved = std::filesystem::path(s.path).parent_path() / file;
        if (!std::filesystem::exists(resolved))
            Fail(at, "cannot open include file '" + file + "'");
        m_includes.insert(resolved.string());
        // The new source is read from the next round of the loop in Next. This source already
        // stands at the end of the directive and continues there afterwards.
        Push(resolved.string());
        return;
    }
    if (name == "pragma") {
        if (t.size() >= 2 && t[1].text == "code_page") {
            if (t.size() != 5 || t[3].kind != Token::Number || t[3].value != 65001)
                Fail(at, "resource scripts are UTF-8: only #pragma code_page(65001) is accepted");
        }
        return;
    }
    if (name == "error")
        Fail(at, "#error" + text.substr(text.find("error") + 5));
    Fail(at, "unknown preprocessor directive #" + name);
}
