// The request and reply pipes of one of the maker's USB devices, with its flash memory behind
// them. The device reads flash on request 80 (answers 80 <n>, takes an n-byte address record of
// offset and size, sends the bytes) and writes it on request 90 (answers 90 <n>, takes the record,
// answers 90 00, takes the bytes, answers 00 90). One-byte requests it knows are answered with set
// replies. Everything happens at once, on the caller's thread.
#pragma once

#include "devices/UsbPipes.h"

#include <array>
#include <deque>
#include <map>
#include <optional>

class CSimFlashPipes : public IUsbPipeBackend {
public:
    static constexpr size_t kFlashSize = 128;
    static constexpr std::uint8_t kRecordLength = 4;
    static inline const std::string kDevicePath = "\\\\?\\usb#vid_sim&pid_flash#1";

    // The reply number 'reply' of the exchange (0 the first) is not sent.
    void SilenceReply(size_t reply) { m_silent = reply; }
    // The final answer of a flash write says "not written".
    void RefuseWrites() { m_refuse = true; }
    // The reply to a one-byte request 'cmd'.
    void SetReply(std::uint8_t cmd, std::vector<std::uint8_t> reply) { m_replies[cmd] = std::move(reply); }

    std::array<std::uint8_t, kFlashSize>& Flash() { return m_flash; }
    // Every byte the program wrote to the request pipe.
    const std::vector<std::uint8_t>& Requests() const { return m_requests; }

    std::vector<std::string> Enumerate() override { return {kDevicePath}; }
    std::unique_ptr<IUsbPipe> Open(const std::string& pipePath) override;

private:
    friend class CSimPipe;
    enum class Step { Request, Record, Data };

    void Take(const std::uint8_t* data, size_t size);
    void Send(std::vector<std::uint8_t> bytes);

    std::array<std::uint8_t, kFlashSize> m_flash{};
    std::vector<std::uint8_t> m_requests;
    std::deque<std::uint8_t> m_out;
    std::vector<std::uint8_t> m_in;
    std::map<std::uint8_t, std::vector<std::uint8_t>> m_replies;
    Step m_step = Step::Request;
    std::uint8_t m_request = 0;
    std::uint8_t m_offset = 0, m_size = 0;
    size_t m_sent = 0;
    std::optional<size_t> m_silent;
    bool m_refuse = false;
};
