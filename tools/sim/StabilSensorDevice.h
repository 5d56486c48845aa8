// The stabilisation device's sensor module on its serial line. It answers one-byte requests:
//   "3"  its echo (the initialisation check);
//   "2"  a packet of channel words, big-endian: counter, flow (sign and magnitude), word 3, and in
//        a 14-byte packet words 5, 6, 7 and the 8-bit sum of bytes 0-11; the echoed "2" last;
//   "1"  its readings as ASCII hexadecimal without echo or sum, in one of two layouts:
//        standard (14 bytes)  OOOO_HH_TT_ CR LF ?   oxygen 0.1 %, humidity %, temperature 0.5 deg C
//        special  (12 bytes)  OO_HH?TT_ CR LF ?
// Faults that a real module shows now and then can be set for the "1" answers: lower-case digits,
// a blank or a line end out of place, an answer cut short. A test may also give the exact answer.
#pragma once

#include "SimDevice.h"

#include <functional>
#include <mutex>
#include <optional>

class CStabilSensorDevice : public ISimDevice {
public:
    enum class Layout { Standard, Special };
    enum class Fault { None, LowerCase, MisplacedBlank, MisplacedLineEnd, Short };

    struct Readings {
        std::uint16_t oxygen = 0x0151;   // 0.1 % (the special layout sends the low byte)
        std::uint8_t humidity = 0x37;    // %
        std::uint8_t temperature = 0x2C; // 0.5 deg C
    };

    void SetReadings(Readings readings);
    // The readings come from 'source' at each request (a stabilisation bag); empty: the set ones.
    void SetSource(std::function<Readings()> source);
    void SetLayout(Layout layout);
    void SetFault(Fault fault);
    // The next "1" answers are exactly these bytes (until cleared with nullopt).
    void SetAnswer(std::optional<std::vector<std::uint8_t>> answer);
    // Words of the "2" packet: flow is signed (sent as sign and magnitude); the counter advances by
    // one per packet.
    void SetPacket(size_t length, std::int16_t flow, std::uint16_t word3, std::uint16_t word5 = 0,
                   std::uint16_t word6 = 0, std::uint16_t word7 = 0);
    // The next "2" packets keep the counter where it is.
    void HoldCounter(int packets);

    // The "1" answer of 'readings' in 'layout' with 'fault'.
    static std::vector<std::uint8_t> Answer(const Readings& readings, Layout layout, Fault fault);

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

private:
    std::vector<std::uint8_t> Packet();

    std::mutex m_lock; // the test sets up while the simulator thread answers
    Readings m_readings;
    std::function<Readings()> m_source;
    Layout m_layout = Layout::Standard;
    Fault m_fault = Fault::None;
    std::optional<std::vector<std::uint8_t>> m_answer;
    size_t m_packetLength = 14;
    std::uint16_t m_words[6] = {}; // counter, flow, 3, 5, 6, 7
    int m_hold = 0;
};
