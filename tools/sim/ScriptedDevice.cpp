/*
 * Parses request and reply rules from text and plays them back against the received bytes. Bytes
 * gather in m_pending, and each pass answers and removes a matched request, waits for more bytes,
 * or drops one byte. Rules are tried in the order they were added, so the first that matches wins.
 */
#include "ScriptedDevice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

constexpr size_t kMaxScript = 1 << 20;
constexpr size_t kMaxBytesPerSide = 4096;
constexpr int kMaxDelayMs = 3600 * 1000;

// Text without tokens succeeds and adds nothing, which lets a rule have an empty reply.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out)
{
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token.size() != 2 || !std::isxdigit(static_cast<unsigned char>(token[0])) ||
            !std::isxdigit(static_cast<unsigned char>(token[1])) || out.size() >= kMaxBytesPerSide)
            return false;
        out.push_back(std::uint8_t(std::stoul(token, nullptr, 16)));
    }
    return true;
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

void CScriptedDevice::AddRule(Rule rule)
{
    m_rules.push_back(std::move(rule));
}

bool CScriptedDevice::LoadScript(const std::string& text, std::string& error)
{
    if (text.size() > kMaxScript) {
        error = "script larger than 1 MiB";
        return false;
    }
    // Rules gather here first, so that a bad line leaves m_rules as it was.
    std::vector<Rule> rules;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        auto fail = [&](const char* what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        auto arrow = line.find("->");
        if (arrow == std::string::npos)
            return fail("expected 'request -> reply'");
        Rule rule;
        std::string reply = line.substr(arrow + 2);
        auto at = reply.find('@');
        if (at != std::string::npos) {
            std::string delay = reply.substr(at + 1);
            reply.resize(at);
            char* end = nullptr;
            long ms = std::strtol(delay.c_str(), &end, 10);
            // strtol stops at the first character that is not part of the number: after "20" only
            // blanks may follow, so "20 ms" is refused, as is a delay without digits.
            if (end == delay.c_str() || delay.find_first_not_of(" \t\r", size_t(end - delay.c_str())) != std::string::npos ||
                ms < 0 || ms > kMaxDelayMs)
                return fail("bad delay");
            rule.delayMs = int(ms);
        }
        if (!ParseHex(line.substr(0, arrow), rule.request) || !ParseHex(reply, rule.reply))
            return fail("bytes must be two-digit hex numbers");
        // An empty request would match any buffer and remove nothing, so the loop in OnReceived
        // would never end.
        if (rule.request.empty())
            return fail("empty request");
        rules.push_back(std::move(rule));
    }
    m_rules.insert(m_rules.end(), rules.begin(), rules.end());
    return true;
}

void CScriptedDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    m_pending.insert(m_pending.end(), data, data + size);
    while (!m_pending.empty()) {
        // Full matches come before partial ones: with requests 39 and 39 01, a 39 that arrives
        // alone is answered at once, without waiting to see whether 01 follows.
        auto full = std::find_if(m_rules.begin(), m_rules.end(), [&](const Rule& r) { return StartsWith(m_pending, r.request); });
        if (full != m_rules.end()) {
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(full->request.size()));
            link.Reply(full->reply, full->delayMs);
            continue;
        }
        bool partial = std::any_of(m_rules.begin(), m_rules.end(), [&](const Rule& r) { return StartsWith(r.request, m_pending); });
        if (partial)
            return;
        // Only one byte goes, so a request that begins at the next byte is still found.
        m_pending.erase(m_pending.begin());
        ++m_unmatched;
    }
}
