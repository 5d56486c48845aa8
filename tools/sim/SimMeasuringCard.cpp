#include "SimMeasuringCard.h"

namespace {

struct Commands {
    std::uint8_t start, acknowledge, release, reset;
    std::uint8_t zero[3];
};
constexpr Commands kCard = {0xFE, 0xFD, 0xFF, 0xF7, {0xFD, 0xFB, 0xF9}};
constexpr Commands kParallel = {0xF5, 0xF6, 0xF4, 0xFC, {0xF6, 0xF0, 0xF2}};

} // namespace

CSimMeasuringCard::CSimMeasuringCard(CSimPortIo& io, Kind kind, std::uint16_t base)
    : m_io(io), m_kind(kind), m_base(base)
{
    m_io.Allow(base, 4);
    const std::uint16_t handshake = kind == Kind::Card ? std::uint16_t(base + 2) : std::uint16_t(base + 1);
    const std::uint16_t command = std::uint16_t(base + 2);
    m_io.OnRead(handshake, [this] { return ReadHandshake(); });
    m_io.OnWrite(command, [this](std::uint8_t value) { WriteCommand(value); });
    if (kind == Kind::Card)
        m_io.OnRead(base, [this] { return m_state == State::Ready ? Piece() : std::uint8_t(0xFF); });
}

void CSimMeasuringCard::SetChannels(std::vector<std::uint16_t> raw)
{
    m_channels = std::move(raw);
}

void CSimMeasuringCard::SetInputs(std::uint8_t active)
{
    m_inputs = active;
}

void CSimMeasuringCard::StallAt(size_t piece, bool afterAcknowledge)
{
    m_stall = {piece, afterAcknowledge};
}

std::uint8_t CSimMeasuringCard::Latched(std::uint16_t port) const
{
    std::uint8_t value = 0xFF;
    for (auto [written, byte] : m_io.Writes())
        if (written == port)
            value = byte;
    return value;
}

bool CSimMeasuringCard::Signalling() const
{
    switch (m_state) {
    case State::Ready:
    case State::Zeroed:
        return true;
    case State::Stalled:
        return m_stallSignal;
    default:
        return false;
    }
}

size_t CSimMeasuringCard::PiecesPerValue() const
{
    return m_kind == Kind::Card ? 2 : 4;
}

std::uint8_t CSimMeasuringCard::Piece() const
{
    const size_t perValue = PiecesPerValue();
    const size_t channel = m_piece / perValue, index = m_piece % perValue;
    const std::uint16_t value = channel < m_channels.size() ? m_channels[channel] : 0;
    if (m_kind == Kind::Card)
        return std::uint8_t(value >> (8 * (1 - index)));
    return std::uint8_t((value >> (4 * (3 - index))) & 0x0F);
}

std::uint8_t CSimMeasuringCard::ReadHandshake()
{
    if (m_kind == Kind::Card)
        return std::uint8_t((~m_inputs & 0xE0) | (Signalling() ? 0 : 0x10) | (m_portCLatch & 0x0F));
    const std::uint8_t nibble = m_state == State::Ready ? Piece() : 0;
    return std::uint8_t((Signalling() ? 0x80 : 0) | (nibble << 3));
}

void CSimMeasuringCard::WriteCommand(std::uint8_t value)
{
    const Commands& c = m_kind == Kind::Card ? kCard : kParallel;
    m_portCLatch = value;
    auto nextPiece = [this] {
        if (m_stall && m_stall->first == m_piece && !m_stall->second) {
            m_state = State::Stalled;
            m_stallSignal = false; // the piece never comes
        } else {
            m_state = State::Ready;
        }
    };
    if (value == c.start) {
        if (m_onReadingStart)
            m_onReadingStart();
        m_piece = 0;
        nextPiece();
    } else if (value == c.acknowledge && m_state == State::Ready) {
        if (m_stall && m_stall->first == m_piece && m_stall->second) {
            m_state = State::Stalled;
            m_stallSignal = true; // never released
        } else {
            m_state = State::Acknowledged;
        }
    } else if (value == c.release && m_state == State::Acknowledged) {
        if (++m_piece == kChannels * PiecesPerValue())
            m_state = State::Idle;
        else
            nextPiece();
    } else if (value == c.release || value == c.reset) {
        if (m_state == State::Zeroed || m_state == State::Stalled || value == c.reset)
            m_state = State::Idle;
    } else if (m_state == State::Idle && !m_ignoreZero) {
        for (std::uint8_t zero : c.zero)
            if (value == zero) {
                m_zeros.push_back(value);
                m_state = State::Zeroed;
            }
    }
}
