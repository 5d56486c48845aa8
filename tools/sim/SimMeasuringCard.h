// The legacy measuring card as the simulated I/O ports see it: an 8255-type card at four ports
// (data on port A, handshake on port C bit 4, outputs latched on ports A, B, C) or its
// parallel-port twin (data in status bits 3-6, handshake on status bit 7, commands on the control
// port). A reading starts with the start byte and hands out each channel value, most significant
// piece first, one piece per handshake; zero commands are acknowledged the same way.
#pragma once

#include "devices/SimPortIo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CSimMeasuringCard {
public:
    enum class Kind { Card, Parallel };
    // Channels in one reading.
    static constexpr size_t kChannels = 9;

    // Takes over the ports of the interface at 'base' on 'io' (which must outlive it).
    CSimMeasuringCard(CSimPortIo& io, Kind kind, std::uint16_t base);

    // Raw 16-bit values of the channels, handed out by the next readings.
    void SetChannels(std::vector<std::uint16_t> raw);
    // Inputs of port C bits 5-7 that are active (the port reads them low).
    void SetInputs(std::uint8_t active);
    // The handshake stops at piece 'piece' (counted over the whole reading): the piece never comes,
    // or, with 'afterAcknowledge', it is never released.
    void StallAt(size_t piece, bool afterAcknowledge);
    // Zero commands go unanswered.
    void IgnoreZero(bool ignore) { m_ignoreZero = ignore; }
    // Called as each reading starts, before its first piece goes out (a unit behind the card sets
    // the channels of its next sample there).
    void OnReadingStart(std::function<void()> handler) { m_onReadingStart = std::move(handler); }

    // Zero command bytes the card acknowledged.
    std::vector<std::uint8_t> ZeroCommands() const { return m_zeros; }
    // The value last written to an output port.
    std::uint8_t Latched(std::uint16_t port) const;

private:
    enum class State { Idle, Ready, Acknowledged, Zeroed, Stalled };
    bool Signalling() const;

    std::uint8_t ReadHandshake();
    void WriteCommand(std::uint8_t value);
    std::uint8_t Piece() const;
    size_t PiecesPerValue() const;

    CSimPortIo& m_io;
    Kind m_kind;
    std::uint16_t m_base;
    std::vector<std::uint16_t> m_channels;
    std::uint8_t m_inputs = 0;
    std::optional<std::pair<size_t, bool>> m_stall;
    bool m_ignoreZero = false;
    State m_state = State::Idle;
    size_t m_piece = 0;
    std::vector<std::uint8_t> m_zeros;
    bool m_stallSignal = false;
    std::uint8_t m_portCLatch = 0xFF;
    std::function<void()> m_onReadingStart;
};
