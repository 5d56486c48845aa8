// CTestSet: the [Tests] table, each test's file as one blob. Results as in CPatientSet.
#pragma once

#include "core/DateTime.h"
#include "core/String.h"
#include "patient/KelmTestInfo.h"

#include <vector>

struct sqlite3;

class CTestSet {
public:
    explicit CTestSet(sqlite3* db) : m_db(db) {}

    static int Create(sqlite3* db);

    COleDateTime m_Date;
    CString m_TestKind;
    long m_TestID = 0;
    long m_PatientID = 0;
    std::vector<BYTE> m_Data;

    // Equality on the "TestKey" index (patient id, test kind, date).
    int Seek(long patientId, const CString& kind, const COleDateTime& date);
    int FindByID(long testId);
    // Adds the fields as a new row; m_TestID becomes the id the database gave it.
    int Add();
    // Replaces the data of the test of (m_PatientID, m_TestKind, m_Date) with m_Data.
    int ReplaceData(bool& changed);
    int Delete(long testId, bool& changed);
    // The tests that match every part of the filter that is set, by patient id, test kind and date.
    int List(const CKelmTestInfo& filter, std::vector<CKelmTestInfo>& rows);

private:
    sqlite3* m_db;
};
