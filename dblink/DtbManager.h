// The database link's interface to the maker's patient-database program KelmDtb. Each operation
// runs the program hidden for one request, with a small "Database Manager" dialog owning the
// exchange, and closes it again. Results: 1 done, 2 cancelled, 3 failed. Shows no messages itself.
#pragma once

#include "core/Object.h"

class CDtbPatient;

class CDtbManager {
public:
    CDtbManager();
    ~CDtbManager();
    CDtbManager(const CDtbManager&) = default;
    // Holds nothing, so copies nothing.
    CDtbManager& operator=(const CDtbManager&);

    // Lets the user choose a patient in the database program. On 1 'patient' is the chosen
    // patient, the caller's to delete; otherwise null.
    int SelectPatient(CDtbPatient*& patient);
    // Hands one record (the main program's CDtbTest; null is archived as a null reference) to the
    // database program to be stored.
    int SaveTest(CObject* record);
    // Non-zero when the database program can be started and answers the format request.
    int IsInstalled();
};
