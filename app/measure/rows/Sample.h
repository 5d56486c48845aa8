// CSample: one breath of the measuring unit (or one reply frame of a command): 48 numbers that the
// driver fills from a frame and from the application's live values.
//
// A sample keeps its numbers twice. The fields are what the row computation works with; the value
// array is the breath as measured, in record order, and is all that the archive stores. The two
// orders differ in one block: value 40..45 is field 41..46 and value 46 is field 40. Whoever builds
// or adjusts a breath as measured writes both (SetMeasured); interpolating or restoring a breath
// changes the fields alone (SetField), so that the stored breath stays the measured one.
#pragma once

#include "core/Array.h"

class CSample : public CObject {
    DECLARE_SERIAL(CSample)
public:
    static constexpr int FieldCount = 48;
    static constexpr int SchemaCurrent = 7;

    // Field numbers that the measurement core reads.
    enum Field {
        FrameStart = 0,
        VolumeLow = 1,
        VolumeHigh = 2,
        HeartRate = 3,
        O2 = 4,
        CO2 = 5,
        StartHour = 6,
        StartMinute = 7,
        StartSecond = 8,
        StartTicks = 9,
        EndMinute = 10,
        EndSecond = 11,
        EndTicks = 12,
        FrameKind = 13,
        PeakExpiratoryFlow = 14,
        PeakInspiratoryFlow = 15,
        EndTidalO2 = 16,
        EndTidalCO2 = 17,
        SpO2 = 18,
        FirstEcg = 19, // 16 values imported from the ECG bridges
        InspiredO2 = 35,
        InspiredTemperature = 36,
        InspiredHumidity = 37,
        Speed = 38,
        Slope = 39,
        PedalRate = 40,
        SystolicPressure = 41,
        DiastolicPressure = 42,
        Borg = 43,
        Lactate = 44,
        AmbientTemperature = 45,
        AmbientHumidity = 46,
        Fatigue = 47,
    };

    // Litres per count of the expired volume.
    static constexpr double LitresPerCount = 0.009765625;
    // Gas values count in steps of 0.05 %.
    static constexpr double GasStep = 0.05;

    // Fields start at 0 and the value array empty; builders set all 48.
    CSample();
    // A breath from a record of 48 numbers in record order.
    explicit CSample(const double* record);
    // The fields and values; the legacy bytes of an old archive are not copied.
    CSample(const CSample& other);
    CSample& operator=(const CSample& other);
    ~CSample() override = default;

    void Serialize(CArchive& ar) override;

    static int ValueIndexOfField(int field);

    double GetField(int field) const { return m_fields[Checked(field)]; }
    // Changes the field alone (interpolated or restored breaths).
    void SetField(int field, double value) { m_fields[Checked(field)] = value; }
    // Changes the field and its value as measured.
    void SetMeasured(int field, double value);
    // The breath as measured, in record order (normally 48 values).
    const CArray<double, double>& GetValues() const { return m_values; }
    // Bytes of a breath archived in schema 1 or 2 (empty otherwise).
    const CByteArray& GetLegacyBytes() const { return m_legacyBytes; }

    // Expired volume: ((truncated field 2) AND 255) x 256 + field 1 counts.
    double GetVolumeCounts() const;
    double GetVolume() const { return GetVolumeCounts() * LitresPerCount; }
    // Start and end of the breath in seconds of the unit's clock. The end carries the start hour,
    // or the next hour when its minute is below the start minute.
    double GetStartSeconds() const;
    double GetEndSeconds() const;
    // The start's hour, minutes and seconds and the end's minutes and seconds are a time of day
    // (below 24, 60 and 60); a frame whose bytes make no time is damaged.
    bool HasTimesOfDay() const;
    // The frame kind as the unit sends it: its last byte.
    BYTE GetFrameKind() const;
    // Whether the breath carries end-tidal 'field' (EndTidalO2, EndTidalCO2). The unit's frames
    // leave the field at 0 where they carry none (the 14-byte frames have no end-tidal CO2, and no
    // frame has an end-tidal O2), and no expiration ends at 0 % of either gas: 0 is no value.
    bool HasEndTidal(int field) const;

    // Scales the expired volume (the setting "Volume Correction Coef Ex"), modulo 65536 counts as the
    // two bytes hold it; fields and values alike.
    void ScaleVolume(double coefficient);

private:
    static size_t Checked(int field);
    void Load(CArchive& ar, UINT schema);

    double m_fields[FieldCount] = {};
    CByteArray m_legacyBytes;
    CArray<double, double> m_values;
};
