// The named values of a test (CDtbParam elements, owned).
#pragma once

#include "DtbObArray.h"

class CDtbParam;

class CDtbParams : public CDtbObArray {
    DECLARE_SERIAL(CDtbParams)
public:
    CDtbParam* GetParam(int index);
    // The index of the first value named exactly 'name' (bytes compared, letter case counts), or -1.
    int GetParamIndex(const char* name);

protected:
    const CRuntimeClass* ElementClass() const override;
};
