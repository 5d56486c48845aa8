// Archived records of the measurement core assembled by hand, for the tests that load them alone
// and for the test files that hold them together.
#pragma once

#include "measure/rows/Sample.h"

#include "LoadObject.h"

#include <string>

namespace MeasureBytes {

// A breath of 'seconds' to 'seconds' + 2 on the unit's clock.
inline CSample Breath(int seconds, int counts = 256, double hr = 100)
{
    double record[48] = {};
    record[CSample::VolumeLow] = counts & 255;
    record[CSample::VolumeHigh] = counts >> 8;
    record[CSample::HeartRate] = hr;
    record[CSample::O2] = 80;
    record[CSample::CO2] = 70;
    record[CSample::StartHour] = seconds / 3600;
    record[CSample::StartMinute] = seconds % 3600 / 60;
    record[CSample::StartSecond] = seconds % 60;
    record[CSample::EndMinute] = (seconds + 2) % 3600 / 60;
    record[CSample::EndSecond] = (seconds + 2) % 60;
    record[CSample::EndTidalCO2] = 100;
    return CSample(record);
}

// Day counts from 1899-12-30.
inline constexpr double Unset = 36861.0;      // 2000-12-01 00:00
inline constexpr double TestDay = 45356.4375; // 2024-03-05 10:30
inline constexpr double AmbientDay = 45356.25;
inline constexpr double SpiroDay = 45350.0;
inline constexpr double GasDay = 45351.5;

inline Bytes& Date(Bytes& b, double day)
{
    return b.u32(0).f64(day);
}

// Items 1 to 5 of the layout: ambient values and date, calibrations with their dates, test date.
inline Bytes& Conditions(Bytes& b, int temperature)
{
    b.u16(unsigned(temperature) & 0xFFFF).u16(1013).u16(45);
    Date(b, AmbientDay).f64(1.02);
    Date(b, SpiroDay).f64(0.98).f64(1.01);
    Date(b, GasDay);
    return Date(b, TestDay);
}

// The markers: one marker, as the first object after the test data's own class record.
inline Bytes& Markers(Bytes& b)
{
    b.u16(1).newClass(1, "CMarker").str("Start").str("line 1\r\nline 2");
    return Date(b, 0.5);
}

// The named values: one value from the spirometry program, after the marker's objects.
inline Bytes& NamedValues(Bytes& b)
{
    b.u16(1).str("FEV1").newClass(1, "CSingleParam").str("FEV1").f64(3.5);
    return Date(b, 45356.0);
}

inline Bytes& TextLines(Bytes& b)
{
    return b.u16(2).str("first").str("second");
}

// The test data as stored in schema 1 to 6.
inline Bytes TestDataSchema(int schema)
{
    Bytes b;
    b.newClass(unsigned(schema), "CTestData");
    switch (schema) {
    case 1: return b.u32(1).u32(2).u32(3).u32(4);
    case 2: return Conditions(b, 21);
    case 3: return Markers(Conditions(b, 21));
    case 4: return NamedValues(Markers(Conditions(b, 21)));
    case 5: return TextLines(NamedValues(Markers(Conditions(b, 21).u32(1))));
    default: return TextLines(NamedValues(Markers(Conditions(b, -5).u32(1).str("Fatigue"))));
    }
}

inline constexpr int BreathCount = 6;

// Breath k of the fixtures: 5 s apart, breath 4 an outlier the user removed.
inline Bytes BreathValues(Bytes b, int k)
{
    CSample s = Breath(10 + 5 * k, 200 + 10 * k, k == 4 ? 90 : 100 + k);
    b.u16(48);
    for (int v = 0; v < 48; ++v)
        b.f64(s.GetValues()[v]);
    return b;
}

// The working map as an object whose class records follow those before it ('classes' of them).
inline Bytes WorkingMap(Bytes b, int count, unsigned sampleClass)
{
    b.newClass(1, "CBreathMap").u16(unsigned(count));
    for (int k = 0; k < count; ++k)
        b = BreathValues(k == 0 ? b.newClass(7, "CSample") : b.u16(0x8000 | sampleClass), k);
    return b.u32(0).u32(0);
}

inline Bytes Loads(Bytes b, int count, unsigned load)
{
    b.u16(unsigned(count));
    for (int k = 0; k < count; ++k)
        b.u16(load);
    return b;
}

inline std::string Selection()
{
    return "01" + std::string(130, '0');
}

// A full breath map of schema 10 whose CSample class record is class index 'sampleClass' of the
// archive (5 when the map comes first), with one removed breath (counted from 1).
inline Bytes FullBreathMapSchema10(unsigned sampleClass = 5, uint32_t removedBreath = 5)
{
    Bytes b;
    b.newClass(10, "CFullBreathMap").u32(30).u16(760).u16(21).f64(70.0);
    b = WorkingMap(b, BreathCount, sampleClass);
    b.str(Selection());
    b.u32(1).i32(1);          // AT
    b.u16(170);               // height
    b.u32(1);                 // consider phases
    b.i32(0);                 // rebreathing phase
    b.u32(0).i32(-1);         // RCP
    b.u32(1).i32(2);          // AeT
    b.u16(1).u32(removedBreath); // removed breaths
    b.u16(1).i32(3).i32(9);   // rebreathing phases
    return Loads(b, BreathCount, 50);
}


// The body of a phase of schema 4 as the archive holds it after its tag.
inline Bytes PhaseBody(int flags, int seconds, int startLoad, int hr, int distance, const char* name, double g0, double s0,
                int endLoad, double g1, double s1)
{
    return Bytes()
        .i32(flags)
        .u32(0)
        .f64(seconds / 86400.0)
        .i32(startLoad)
        .i32(hr)
        .i32(distance)
        .str(name)
        .i32(0)
        .f64(g0)
        .f64(s0)
        .i32(endLoad)
        .f64(g1)
        .f64(s1);
}

} // namespace MeasureBytes
