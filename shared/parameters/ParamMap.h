// CParamMap: the trials of several tests, by test id (each a CParamArray, owned).
#pragma once

#include "core/Map.h"

class CParamArray;

class CParamMap : public CMapStringToOb {
    DECLARE_SERIAL(CParamMap)
public:
    CParamMap() = default;
    ~CParamMap() override;

    // The trials of testId. When there are none: with bCreate a new array bound to the template of
    // that id (not-supported exception without an application or such a template), else null.
    CParamArray* Get(const char* testId, bool bCreate);
    int Has(const char* key) const;
    // Removes the invalid trials, then the tests left without trials.
    void RemoveInvalid();

    void Serialize(CArchive& ar) override;
};
