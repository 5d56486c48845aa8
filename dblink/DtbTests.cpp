/*
 * Narrows the owning object array to CDtbTest elements; GetTest casts without checking the class.
 */
#include "DtbTests.h"

#include "DtbTest.h"

IMPLEMENT_SERIAL(CDtbTests, CDtbObArray, 0)

CDtbTest* CDtbTests::GetTest(int index)
{
    return static_cast<CDtbTest*>(GetAt(index));
}

const CRuntimeClass* CDtbTests::ElementClass() const
{
    return RUNTIME_CLASS(CDtbTest);
}
