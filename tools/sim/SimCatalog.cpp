#include "SimCatalog.h"

#include "EchoChecksumDevice.h"
#include "RelayBoxDevice.h"
#include "ScriptedDevice.h"
#include "StreamingDevice.h"

namespace {

// Every command byte is answered with a frame of the set length: payload bytes that count up with
// each answer, the checksum, and the echo.
std::unique_ptr<ISimDevice> MakeEchoChecksum(const SimOptions& options, std::string& error)
{
    if (options.frameLength < 2 || options.frameLength > 256) {
        error = "frame length must be 2 to 256";
        return nullptr;
    }
    auto device = std::make_unique<CEchoChecksumDevice>();
    auto counter = std::make_shared<std::uint8_t>(0);
    for (int code = 0; code < 256; ++code) {
        size_t n = options.frameLength - 2;
        device->AddCommand({std::uint8_t(code), 0,
                            [code, n, counter](const std::vector<std::uint8_t>&) {
                                std::vector<std::uint8_t> payload(n);
                                for (size_t i = 0; i < n; ++i)
                                    payload[i] = std::uint8_t(code + i + *counter);
                                ++*counter;
                                return payload;
                            },
                            true, 0});
    }
    return device;
}

// Load frames of an ergometer: 03, load low byte, load high byte, sum of the three; the load steps
// by 5 W per frame from 0 to 400 W and over again.
std::unique_ptr<ISimDevice> MakeStream(const SimOptions& options, std::string& error)
{
    if (options.periodMs < 1 || options.periodMs > 60000) {
        error = "period must be 1 to 60000 ms";
        return nullptr;
    }
    return std::make_unique<CStreamingDevice>(options.periodMs, [](std::uint64_t index) {
        unsigned load = unsigned(index % 81) * 5;
        std::vector<std::uint8_t> frame{0x03, std::uint8_t(load & 0xFF), std::uint8_t(load >> 8)};
        frame.push_back(CEchoChecksumDevice::Sum(frame.data(), frame.size()));
        return frame;
    });
}

std::unique_ptr<ISimDevice> MakeScripted(const SimOptions& options, std::string& error)
{
    auto device = std::make_unique<CScriptedDevice>();
    if (!device->LoadScript(options.script, error))
        return nullptr;
    return device;
}

} // namespace

namespace SimCatalog {

std::vector<std::pair<std::string, std::string>> Names()
{
    return {
        {"echo-checksum", "answers any command byte with a fixed-length frame: payload, checksum, echo"},
        {"relay-box", "relay box: acknowledges 38 FF out state sum, answers 39 FF in sum with the input and 39"},
        {"stream", "ergometer load frames 03 lo hi sum at a fixed period"},
        {"scripted", "request -> reply rules from a script file"},
    };
}

std::unique_ptr<ISimDevice> Make(const std::string& name, const SimOptions& options, std::string& error)
{
    if (name == "echo-checksum")
        return MakeEchoChecksum(options, error);
    if (name == "relay-box")
        return std::make_unique<CRelayBoxDevice>();
    if (name == "stream")
        return MakeStream(options, error);
    if (name == "scripted")
        return MakeScripted(options, error);
    error = "unknown simulator '" + name + "'";
    return nullptr;
}

} // namespace SimCatalog
