// The charts of a test (CDtbChart elements, owned).
#pragma once

#include "DtbObArray.h"

class CDtbChart;

class CDtbCharts : public CDtbObArray {
    DECLARE_SERIAL(CDtbCharts)
public:
    CDtbChart* GetChart(int index);

protected:
    const CRuntimeClass* ElementClass() const override;
};
