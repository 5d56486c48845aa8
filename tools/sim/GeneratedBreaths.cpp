#include "GeneratedBreaths.h"

#include "MeasuringUnitDevice.h"

#include <cmath>

namespace {

// A time of the generator's clock in whole ms; differences of these add up without drift.
std::int64_t Milliseconds(const SimClockTime& t)
{
    return std::llround(t.Seconds() * 1000);
}

} // namespace

CGeneratedBreaths::CGeneratedBreaths(CBreathGenerator generator, bool repeat)
    : m_breaths(generator.Generate()), m_repeat(repeat)
{
}

CBreathGenerator CGeneratedBreaths::DefaultTest(std::uint32_t seed)
{
    return CBreathGenerator(SimExerciseProtocol{}, SimSubject{}, SimAmbient{}, kDefaultNoise, seed);
}

bool CGeneratedBreaths::Next(UnitBreath& breath)
{
    if (m_next >= m_breaths.size()) {
        if (!m_repeat || m_breaths.empty())
            return false;
        m_next = 0;
    }
    const size_t at = m_next++;
    breath = FromBreath(m_breaths[at], at + 1 < m_breaths.size() ? &m_breaths[at + 1] : nullptr);
    return true;
}

UnitBreath CGeneratedBreaths::FromBreath(const SimBreath& breath, const SimBreath* next)
{
    // The breath's record is laid out as the unit's short frame, the end-tidal CO2 aside; framed
    // the way the unit frames it, it reads back as a recorded breath does.
    double record[SimBreath::RecordSize];
    breath.ToRecord(record);
    CMeasuringUnitDevice::Body body{};
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = std::uint8_t(record[i + 1]);
    UnitBreath unit = CRecordedBreaths::FromFrame(
        CMeasuringUnitDevice::Frame(std::uint8_t(record[0]), std::uint8_t(record[13]), body, true,
                                    std::uint8_t(record[17])));
    // The unit stamps breaths with its own clock; what it takes from the test is their timing.
    const std::int64_t start = Milliseconds(breath.start);
    unit.expirationMs = int(Milliseconds(breath.end) - start);
    unit.durationMs = next ? int(Milliseconds(next->start) - start) : unit.expirationMs;
    return unit;
}
