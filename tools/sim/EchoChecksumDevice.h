// A device of the one-byte-command kind: the program sends a command byte (and, for some commands,
// a fixed number of parameter bytes); the device answers with a fixed-length reply that ends with
// the command byte as acknowledge, preceded, when the command has one, by the 8-bit additive
// checksum of the bytes before it:
//     payload[0..n-1]  sum(payload) mod 256  command
// A command with an empty payload and no checksum is answered by its echo alone. Unknown command
// bytes get no answer.
#pragma once

#include "SimDevice.h"

#include <atomic>
#include <map>

class CEchoChecksumDevice : public ISimDevice {
public:
    // The payload of one answer, made from the parameter bytes the command came with.
    using Payload = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& params)>;

    struct Command {
        std::uint8_t code = 0;
        size_t paramBytes = 0;
        Payload payload;
        bool withSum = true;
        int delayMs = 0;
    };

    void AddCommand(Command command);
    // A command that always answers the same payload.
    void AddCommand(std::uint8_t code, std::vector<std::uint8_t> payload, bool withSum = true, int delayMs = 0);

    // The reply to 'code' with 'payload', as the device frames it.
    static std::vector<std::uint8_t> Frame(std::uint8_t code, const std::vector<std::uint8_t>& payload, bool withSum);
    static std::uint8_t Sum(const std::uint8_t* data, size_t size);

    size_t UnknownBytes() const { return m_unknown; }

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

private:
    std::map<std::uint8_t, Command> m_commands;
    const Command* m_pending = nullptr; // command waiting for its parameter bytes
    std::vector<std::uint8_t> m_params;
    std::atomic<size_t> m_unknown{0};
};
