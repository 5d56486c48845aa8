/*
 * Answers a byte stream as a small state machine: a byte is either a command code to look up or a
 * parameter of the command still pending. Once the parameters are complete, the payload function
 * runs and its result is framed and sent. The pending state lives in members, so a command may
 * arrive split over several OnReceived calls.
 */
#include "EchoChecksumDevice.h"

void CEchoChecksumDevice::AddCommand(Command command)
{
    std::uint8_t code = command.code;
    m_commands[code] = std::move(command);
}

void CEchoChecksumDevice::AddCommand(std::uint8_t code, std::vector<std::uint8_t> payload, bool withSum, int delayMs)
{
    AddCommand({code, 0, [payload = std::move(payload)](const std::vector<std::uint8_t>&) { return payload; }, withSum,
                delayMs});
}

std::uint8_t CEchoChecksumDevice::Sum(const std::uint8_t* data, size_t size)
{
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    // 0xF0 + 0x20 = 0x110 goes out as 0x10; an empty payload sums to 0.
    return std::uint8_t(sum & 0xFF);
}

std::vector<std::uint8_t> CEchoChecksumDevice::Frame(std::uint8_t code, const std::vector<std::uint8_t>& payload,
                                                     bool withSum)
{
    std::vector<std::uint8_t> frame = payload;
    if (withSum)
        frame.push_back(Sum(payload.data(), payload.size()));
    frame.push_back(code);
    return frame;
}

void CEchoChecksumDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    for (size_t i = 0; i < size; ++i) {
        if (!m_pending) {
            auto it = m_commands.find(data[i]);
            if (it == m_commands.end()) {
                ++m_unknown;
                continue;
            }
            m_pending = &it->second;
            m_params.clear();
        } else {
            m_params.push_back(data[i]);
        }
        // Also reached right after the code byte, so a command without parameters is answered at
        // once.
        if (m_params.size() < m_pending->paramBytes)
            continue;
        const Command& c = *m_pending;
        // The reference c stays bound to the map's entry; clearing the pointer makes the next byte
        // a command code again.
        m_pending = nullptr;
        link.Reply(Frame(c.code, c.payload ? c.payload(m_params) : std::vector<std::uint8_t>{}, c.withSum), c.delayMs);
    }
}
