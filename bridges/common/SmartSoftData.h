// The data that the SmartSoft ECG program copies to the window of class "TFormWM" with
// WM_COPYDATA (dwData the datum code, the bytes the datum): little-endian unsigned integers,
// byte-packed. A datum shorter than its layout carries nothing.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <cstddef>

class CSmartSoftData {
public:
    // Bytes each datum needs.
    static constexpr size_t StateSize = 2;      // 776: uint16 state (1 start, 2 stop)
    static constexpr size_t HrLoadSize = 8;     // 777: load W, heart rate, systolic, diastolic
    static constexpr size_t ValueSize = 2;      // 778, 781, 783: uint16
    static constexpr size_t PatientSize = 95;   // 779: SmartSoftPatientRecord
    static constexpr size_t TreadmillSize = 4;  // 850: two uint16
    // Bytes needed by the datum 'code', 0 for a code that carries nothing to relay.
    static size_t RequiredSize(ULONG_PTR code);

    static WORD Word(const BYTE* data, size_t offset) { return WORD(data[offset] | (data[offset + 1] << 8)); }
    static DWORD DoubleWord(const BYTE* data, size_t offset)
    {
        return DWORD(Word(data, offset)) | (DWORD(Word(data, offset + 2)) << 16);
    }
};

// SmartSoftPatientRecord, datum 779: length-prefixed texts (a length byte, then up to the capacity
// in characters of the ANSI code page), the sex byte and two unaligned words.
struct SmartSoftPatientRecord {
    struct Field {
        size_t offset;
        size_t capacity; // characters after the length byte
    };
    static constexpr Field Surname{0, 28};
    static constexpr Field FirstName{29, 28};
    static constexpr Field PatientCode{58, 20};
    static constexpr Field BirthDate{79, 10};
    static constexpr size_t SexOffset = 90;    // non-zero male, 0 female
    static constexpr size_t HeightOffset = 91; // cm
    static constexpr size_t WeightOffset = 93; // kg

    CString surname, firstName, patientCode, birthDate;
    bool male = false;
    WORD height = 0;
    WORD weight = 0;

    // Reads the record from 'size' bytes (at least CSmartSoftData::PatientSize).
    static SmartSoftPatientRecord Read(const BYTE* data, size_t size);
};

// One length-prefixed text field of 'data' (which holds 'size' bytes): the length byte's count of
// characters that follow it, never more than the field's capacity nor beyond the bytes given.
CString PascalFieldToString(const BYTE* data, size_t size, SmartSoftPatientRecord::Field field);
