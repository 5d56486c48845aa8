/*
 * Fills the unit's memory with generated tests, one for each record below the free one. Each pass
 * derives the protocol, the conditions and the generator's seed from the record's index, so the
 * records differ from one another. The breaths are drawn until the source runs out, then handed to
 * the unit with a state byte and the conditions.
 */
#include "FieldTestRecords.h"

#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"

#include "../../app/measure/unit/UnitCommands.h"

namespace FieldTestRecords {

void Store(CMeasuringUnitDevice& unit, std::uint32_t seed)
{
    for (int i = 0; i < kFreeRecord; ++i) {
        // A short field test: 1 min rest, 1 min warm-up, a 2-minute ramp, 1 min recovery.
        SimExerciseProtocol protocol;
        protocol.restSeconds = 60;
        protocol.warmUpSeconds = 60;
        // Cycles through 120, 150 and 180 s.
        protocol.rampSeconds = 120 + 30 * (i % 3);
        protocol.recoverySeconds = 60;
        CMeasuringUnitDevice::RecordConditions conditions;
        conditions.temperature = 12 + 2 * i; // outdoors, from a cool morning on
        conditions.humidity = 35 + 5 * i;
        conditions.pressure = 990 + 4 * i;
        conditions.month = 1 + i;
        conditions.day = 3 + 2 * i;
        conditions.gasMinute = 5 * i;
        conditions.volumeMinute = 10 + i;
        conditions.volumeSecond = 7 * i;
        conditions.volumeCoef = 96 + i;
        conditions.o2Coef = 98 + i % 4;
        conditions.co2Coef = 103 - i % 5;
        conditions.startHour = 9 + i % 8;
        conditions.startMinute = 3 * i;
        // The breaths are generated under the same pressure and temperature the record states, the
        // pressure rescaled: 990 for record 0 becomes about 742.7.
        const SimAmbient ambient{conditions.pressure * 0.7501875468867217, double(conditions.temperature)};
        // Without repeat, since the loop below ends only when Next returns false.
        CGeneratedBreaths source(CBreathGenerator(protocol, SimSubject{}, ambient, CGeneratedBreaths::kDefaultNoise,
                                                  seed + std::uint32_t(i)),
                                 false);
        std::vector<UnitBreath> breaths;
        for (UnitBreath breath; source.Next(breath);)
            breaths.push_back(breath);
        // Record 6 gets the garbled state; of the others, even ones get UNIT_RECORD_USED and odd
        // ones UNIT_RECORD_USED_ALT.
        const std::uint8_t state =
            i == kGarbledRecord ? kGarbledState : (i % 2 == 0 ? UNIT_RECORD_USED : UNIT_RECORD_USED_ALT);
        unit.StoreRecord(i, std::move(breaths), state, conditions);
    }
}

} // namespace FieldTestRecords
