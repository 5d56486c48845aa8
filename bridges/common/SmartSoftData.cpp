/*
 * Gives the size each SmartSoft datum needs and reads the patient record from its bytes, with
 * every text field bounded by the data received.
 */
#include "SmartSoftData.h"

#include "BridgeMessages.h"

#include <algorithm>

size_t CSmartSoftData::RequiredSize(ULONG_PTR code)
{
    switch (code) {
    case SMARTSOFT_STATE:
        return StateSize;
    case SMARTSOFT_HR_LOAD:
        return HrLoadSize;
    case SMARTSOFT_VALUE_778:
    case SMARTSOFT_VALUE_781:
    case SMARTSOFT_VALUE_783:
        return ValueSize;
    case SMARTSOFT_PATIENT:
        return PatientSize;
    case SMARTSOFT_TREADMILL:
        return TreadmillSize;
    // Blood pressure (775) also ends here, since its values arrive inside datum 777.
    default:
        return 0;
    }
}

CString PascalFieldToString(const BYTE* data, size_t size, SmartSoftPatientRecord::Field field)
{
    if (field.offset >= size)
        return CString();
    // The check above keeps this subtraction from wrapping. For the surname in 10 bytes, a length
    // byte of 200 is cut to min(28, 9) = 9 characters.
    const size_t available = std::min(field.capacity, size - field.offset - 1);
    const size_t length = std::min<size_t>(data[field.offset], available);
    return CString(reinterpret_cast<const char*>(data + field.offset + 1), int(length));
}

SmartSoftPatientRecord SmartSoftPatientRecord::Read(const BYTE* data, size_t size)
{
    SmartSoftPatientRecord r;
    r.surname = PascalFieldToString(data, size, Surname);
    r.firstName = PascalFieldToString(data, size, FirstName);
    r.patientCode = PascalFieldToString(data, size, PatientCode);
    r.birthDate = PascalFieldToString(data, size, BirthDate);
    // A shorter record keeps the defaults for sex, height and weight.
    if (size >= CSmartSoftData::PatientSize) {
        r.male = data[SexOffset] != 0;
        r.height = CSmartSoftData::Word(data, HeightOffset);
        r.weight = CSmartSoftData::Word(data, WeightOffset);
    }
    return r;
}
