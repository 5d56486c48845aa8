#include "StabilSensorDevice.h"

#include <cstdio>

void CStabilSensorDevice::SetReadings(Readings readings)
{
    std::lock_guard lock(m_lock);
    m_readings = readings;
}

void CStabilSensorDevice::SetSource(std::function<Readings()> source)
{
    std::lock_guard lock(m_lock);
    m_source = std::move(source);
}

void CStabilSensorDevice::SetLayout(Layout layout)
{
    std::lock_guard lock(m_lock);
    m_layout = layout;
}

void CStabilSensorDevice::SetFault(Fault fault)
{
    std::lock_guard lock(m_lock);
    m_fault = fault;
}

void CStabilSensorDevice::SetAnswer(std::optional<std::vector<std::uint8_t>> answer)
{
    std::lock_guard lock(m_lock);
    m_answer = std::move(answer);
}

void CStabilSensorDevice::SetPacket(size_t length, std::int16_t flow, std::uint16_t word3, std::uint16_t word5,
                                    std::uint16_t word6, std::uint16_t word7)
{
    std::lock_guard lock(m_lock);
    m_packetLength = length;
    const std::uint16_t magnitude = std::uint16_t(flow < 0 ? -flow : flow) & 0x7FFF;
    m_words[1] = std::uint16_t(magnitude | (flow < 0 ? 0x8000 : 0));
    m_words[2] = word3;
    m_words[3] = word5;
    m_words[4] = word6;
    m_words[5] = word7;
}

void CStabilSensorDevice::HoldCounter(int packets)
{
    std::lock_guard lock(m_lock);
    m_hold = packets;
}

std::vector<std::uint8_t> CStabilSensorDevice::Answer(const Readings& readings, Layout layout, Fault fault)
{
    char text[16];
    if (layout == Layout::Standard)
        std::snprintf(text, sizeof text, "%04X %02X %02X \r\n", unsigned(readings.oxygen), unsigned(readings.humidity),
                      unsigned(readings.temperature));
    else
        std::snprintf(text, sizeof text, "%02X %02Xx%02X \r\n", unsigned(readings.oxygen & 0xFF),
                      unsigned(readings.humidity), unsigned(readings.temperature));
    std::vector<std::uint8_t> answer(text, text + std::char_traits<char>::length(text));
    answer.push_back('x'); // the unused last byte
    const size_t blank = layout == Layout::Standard ? 4 : 2;
    switch (fault) {
    case Fault::None:
        break;
    case Fault::LowerCase:
        for (std::uint8_t& c : answer)
            if (c >= 'A' && c <= 'F')
                c = std::uint8_t(c - 'A' + 'a');
        break;
    case Fault::MisplacedBlank:
        std::swap(answer[blank], answer[blank - 1]);
        break;
    case Fault::MisplacedLineEnd: {
        const size_t cr = answer.size() - 3;
        std::swap(answer[cr], answer[cr + 1]);
        break;
    }
    case Fault::Short:
        answer.resize(answer.size() - 3);
        break;
    }
    return answer;
}

std::vector<std::uint8_t> CStabilSensorDevice::Packet()
{
    if (m_hold > 0)
        --m_hold;
    else
        ++m_words[0];
    std::vector<std::uint8_t> packet;
    const size_t words = m_packetLength == 14 ? 6 : 3;
    for (size_t i = 0; i < words; ++i) {
        packet.push_back(std::uint8_t(m_words[i] >> 8));
        packet.push_back(std::uint8_t(m_words[i]));
    }
    if (m_packetLength == 14) {
        std::uint8_t sum = 0;
        for (std::uint8_t b : packet)
            sum = std::uint8_t(sum + b);
        packet.push_back(sum);
    }
    packet.push_back('2');
    return packet;
}

void CStabilSensorDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < size; ++i) {
        switch (data[i]) {
        case '1':
            link.Reply(m_answer ? *m_answer : Answer(m_source ? m_source() : m_readings, m_layout, m_fault));
            break;
        case '2':
            link.Reply(Packet());
            break;
        case '3':
            link.Reply({'3'});
            break;
        default:
            break; // the module ignores anything else
        }
    }
}
