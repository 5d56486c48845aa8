/*
 * Adds an owned patient to an owning array of phases; the base class deletes and archives the
 * elements, this class handles the patient.
 */
#include "DtbIspaTest.h"

#include "DtbIspaPhase.h"
#include "DtbPatient.h"
#include "DtbRecord.h"
#include "DtbTests.h"

IMPLEMENT_SERIAL(CDtbIspaTest, CDtbObArray, 0)

CDtbIspaTest::CDtbIspaTest() = default;

CDtbIspaTest::~CDtbIspaTest()
{
    delete m_pPatient;
}

CDtbIspaPhase* CDtbIspaTest::GetPhase(int index)
{
    return static_cast<CDtbIspaPhase*>(GetAt(index));
}

CDtbTests* CDtbIspaTest::GetTests(int index)
{
    // Checked against the runtime class, unlike the plain cast in GetPhase.
    return DYNAMIC_DOWNCAST(CDtbTests, GetAt(index));
}

void CDtbIspaTest::Serialize(CArchive& ar)
{
    CDtbObArray::Serialize(ar);
    DtbRecord::SerializeOwned(ar, m_pPatient, RUNTIME_CLASS(CDtbPatient));
}

const CRuntimeClass* CDtbIspaTest::ElementClass() const
{
    return RUNTIME_CLASS(CDtbIspaPhase);
}
