/*
 * Cuts the received bytes into frame bodies, checks each body's checksum and answers a good one.
 * The frame state is kept in members, so a frame may arrive split over several calls. Set commands
 * write the public fields that the queries read back.
 */
#include "HPCosmosDevice.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint8_t SOH = 0x01;
constexpr std::uint8_t ACK = 0x06;
constexpr std::uint8_t ETB = 0x17;

// Requires at least one digit and nothing else, so that a sign or space that atoi would accept
// does not pass as a checksum.
bool Digits(const std::string& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

std::string Value(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", v);
    return text;
}

} // namespace

unsigned CHPCosmosDevice::Checksum(const std::string& text)
{
    unsigned sum = 0;
    for (char c : text)
        sum += std::uint8_t(c);
    return sum % 100;
}

// For "S01" the byte sum is 83 + 48 + 49 = 180, so the frame carries the checksum "80"; a sum
// below 10 gets a leading zero.
std::vector<std::uint8_t> CHPCosmosDevice::Frame(const std::string& text)
{
    char sum[4];
    std::snprintf(sum, sizeof(sum), "%02u", Checksum(text));
    std::vector<std::uint8_t> frame{SOH};
    frame.insert(frame.end(), text.begin(), text.end());
    frame.insert(frame.end(), sum, sum + 2);
    frame.push_back(ETB);
    return frame;
}

void CHPCosmosDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    // SOH starts over even inside a frame, and bytes outside a frame are skipped. A body stops
    // growing at 32 bytes.
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == SOH) {
            m_inFrame = true;
            m_body.clear();
        } else if (data[i] == ETB && m_inFrame) {
            m_inFrame = false;
            OnFrame(m_body, link);
        } else if (m_inFrame && m_body.size() < 32) {
            m_body.push_back(char(data[i]));
        }
    }
}

void CHPCosmosDevice::OnFrame(const std::string& body, ISimLink& link)
{
    // The checksum may come with one digit or two.
    std::string text;
    // Two digits are tried first, and at least three characters must remain for the code. "S0180"
    // splits into "S01" and 80, which matches.
    for (size_t digits = 2; digits >= 1 && text.empty(); --digits) {
        if (body.size() < 3 + digits)
            continue;
        std::string head = body.substr(0, body.size() - digits);
        std::string sum = body.substr(body.size() - digits);
        if (Digits(sum) && unsigned(std::atoi(sum.c_str())) == Checksum(head))
            text = head;
    }
    if (text.empty())
        return; // not acknowledged: the program sends again
    std::string code = text.substr(0, 3);
    double value = text.size() > 3 ? std::atof(text.c_str() + 3) : 0;
    std::string reply;
    if (code == "S02")
        m_speedMs = value;
    else if (code == "E03")
        m_grade = value;
    // A good frame with a code not listed here leaves the reply empty and gets the bare ACK.
    if (code == "S02" || code == "E03")
        reply = text;
    else if (code == "S01")
        reply = code + Value(m_speedMs);
    else if (code == "E01")
        reply = code + Value(m_grade);
    else if (code == "P00")
        reply = code + Value(m_pulseSignal);
    else if (code == "P01")
        reply = code + Value(m_heartRate);
    else if (code == "V00")
        reply = code + Value(1.0);
    // The acknowledgement and the answer go as one reply, so that a fault acts on the whole exchange.
    std::vector<std::uint8_t> answer{ACK};
    if (!reply.empty()) {
        std::vector<std::uint8_t> frame = Frame(reply);
        answer.insert(answer.end(), frame.begin(), frame.end());
    }
    link.Reply(answer);
}
