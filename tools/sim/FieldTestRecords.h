// Field tests for the simulated measuring unit's memory, as a unit comes back from the field with
// them: generated exercise tests under varied ambient conditions and calibrations, their headers
// 85 or 170, one record whose state byte the unit garbled, and the last record free for the next
// field test.
#pragma once

#include <cstdint>

class CMeasuringUnitDevice;

namespace FieldTestRecords {

// The record the unit garbled and the free record.
constexpr int kGarbledRecord = 6;
constexpr std::uint8_t kGarbledState = 0x3C;
constexpr int kFreeRecord = 9;

// Fills records 0..8 (record kGarbledRecord with the garbled state); 'seed' varies the breathing.
void Store(CMeasuringUnitDevice& unit, std::uint32_t seed);

} // namespace FieldTestRecords
