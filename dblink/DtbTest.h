// One test for the patient database: seven records, each owned and null until set.
#pragma once

#include "core/Archive.h"
#include "core/Object.h"

class CDtbPatient;
class CDtbParams;
class CDtbCharts;
class CDtbTestInfo;

class CDtbTest : public CObject {
    DECLARE_SERIAL(CDtbTest)
public:
    CDtbTest();
    // Deletes the seven records.
    ~CDtbTest() override;
    CDtbTest(const CDtbTest&) = delete;
    CDtbTest& operator=(const CDtbTest&) = delete;

    // Schema 0: the seven records as object references in the order of the fields (null
    // references where a record is missing). Loading takes each only as its field's class.
    void Serialize(CArchive& ar) override;

    CDtbPatient* m_pPatient = nullptr;
    CDtbParams* m_pParams1 = nullptr;
    CDtbCharts* m_pCharts = nullptr;
    CDtbTestInfo* m_pTestInfo = nullptr;
    CDtbParams* m_pParams2 = nullptr;
    CDtbParams* m_pParams3 = nullptr;
    CDtbParams* m_pParams4 = nullptr;
};
