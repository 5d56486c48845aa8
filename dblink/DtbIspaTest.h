// A phased test for the patient database: its phases (CDtbIspaPhase elements, owned) and its
// patient (owned, null until set).
#pragma once

#include "DtbObArray.h"

class CDtbIspaPhase;
class CDtbPatient;
class CDtbTests;

class CDtbIspaTest : public CDtbObArray {
    DECLARE_SERIAL(CDtbIspaTest)
public:
    CDtbIspaTest();
    // Deletes the patient, then the phases.
    ~CDtbIspaTest() override;

    CDtbIspaPhase* GetPhase(int index);
    // Element 'index' as a set of tests; null when it is not one (the loaded elements are phases).
    CDtbTests* GetTests(int index);

    // Schema 0: the phases as an object array, then the patient as an object reference.
    void Serialize(CArchive& ar) override;

    CDtbPatient* m_pPatient = nullptr;

protected:
    const CRuntimeClass* ElementClass() const override;
};
