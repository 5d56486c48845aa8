// Test files assembled by hand: the patient record, the full breath map, the test data and the phase
// data in one archive, in the current layout and in the old one (an ergometer record carrying the
// phase data in third place). Class and object indexes count together from 1 over the whole file.
#pragma once

#include "../measure/MeasureBytes.h"

#include "core/DateTime.h"

namespace TestFileBytes {

using namespace MeasureBytes;

// Indexes 1..4: the patient (Kowalski Jan, code "K1", born 1960-07-05, 180 cm, 80.5 kg, female)
// with the test information naming the test kind.
inline Bytes Patient(const char* testKind = "Torvi_Online")
{
    return Bytes()
        .newClass(2, "CPatientData")
        .i32(17)
        .str("Kowalski")
        .str("Jan")
        .str("K1")
        .i32(0)
        .f64(DATE(COleDateTime(1960, 7, 5, 0, 0, 0)))
        .u16(180)
        .f64(80.5)
        .i32(1)
        .str("ID-9")
        .newClass(6, "CTestInfo")
        .str(testKind)
        .i32(0)
        .f64(TestDay)
        .str("")
        .u16(0)  // no nested test information
        .u16(0); // no typed values
}

// The phase data of schema 4: two planned phases of 60 s at 50 and 100 W, one real phase of 45 s;
// 'phaseClass' is the class index of its CPhase record.
inline Bytes PhaseData(unsigned phaseClass, bool averageReal = false)
{
    Bytes b;
    b.newClass(4, "CPhaseData").u16(2);
    b.newClass(4, "CPhase").append(PhaseBody(0, 60, 50, 0, 0, "Warm-up", 0, 0, 50, 0, 0));
    b.u16(0x8000 | phaseClass).append(PhaseBody(0, 60, 100, 0, 0, "Step 1", 0, 0, 100, 0, 0));
    b.u16(1).u16(0x8000 | phaseClass).append(PhaseBody(0, 45, 50, 0, 0, "Warm-up", 0, 0, 50, 0, 0));
    return b.i32(averageReal ? 1 : 0).str("Ramp 50").i32(0);
}

// Patient 1..4, full breath map 5..15 (its CSample class is 9), test data 16..21 (its marker and
// named value inside), phase data 22.. (its CPhase class is 24).
inline Bytes CurrentLayout(bool averageReal = false)
{
    return Patient().append(FullBreathMapSchema10(9)).append(TestDataSchema(6)).append(PhaseData(24, averageReal));
}

// Patient 1..4, full breath map 5..15, the ergometer record 16..17 with its phase data 18.. (its
// CPhase class is 20), then the test data.
inline Bytes OldLayout()
{
    return Patient()
        .append(FullBreathMapSchema10(9))
        .append(Bytes().newClass(1, "CErgometer"))
        .append(PhaseData(20))
        .append(TestDataSchema(6));
}

} // namespace TestFileBytes
