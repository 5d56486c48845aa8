// The samples of one chart: a byte array of 8-byte samples, each two 32-bit floats.
#pragma once

#include "core/Archive.h"
#include "core/Array.h"

class CDtbChart : public CByteArray {
    DECLARE_SERIAL(CDtbChart)
public:
    CDtbChart();
    // 'count' zero samples (none when count <= 0).
    explicit CDtbChart(int count);
    ~CDtbChart() override;

    static int GetSampleSize() { return 8; }
    int GetSampleCount() const;
    // Makes room for 'count' samples (a negative count as 0); new samples are zero.
    void SetSampleCount(int count);
    // The two floats of sample 'index'; the caller keeps the index below the sample count.
    float* GetSample(int index);
    // Archived in the byte array's own layout: the byte count, then the bytes.
};
