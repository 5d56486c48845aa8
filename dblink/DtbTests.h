// Several tests (CDtbTest elements, owned).
#pragma once

#include "DtbObArray.h"

class CDtbTest;

class CDtbTests : public CDtbObArray {
    DECLARE_SERIAL(CDtbTests)
public:
    CDtbTest* GetTest(int index);

protected:
    const CRuntimeClass* ElementClass() const override;
};
