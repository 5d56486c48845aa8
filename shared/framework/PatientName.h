// The parts of a patient record that name the patient's folder: last name, first name, patient
// code (may be empty) and birth date.
#pragma once

#include "core/DateTime.h"
#include "core/String.h"

struct CPatientName {
    CString lastName;
    CString firstName;
    CString code;
    COleDateTime birthDate;
};
