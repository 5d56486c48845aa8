// CSampleWindow: the moving window over the last breaths that smooths every breath before it enters
// a result row. The means are those of the breaths in the window, each breath's inspiration timed
// from the end of the breath before it.
#pragma once

#include "measure/rows/Sample.h"

#include <deque>

class CSampleWindow : public CObject {
public:
    // Means of Compute, in this order.
    enum Mean {
        Volume = 0,  // L
        HeartRate,   // field 3
        O2,          // field 4 x 0.05, %
        CO2,         // field 5 x 0.05, %
        TI,          // from the end of the breath before to the start of this one, s
        TE,          // start to end of this breath, s
        TTOT,        // TI + TE, s
        FirstField,  // 7..40: the means of fields 14..47 (an end-tidal one NO_VALUE when no breath carries it)
        MeanCount = FirstField + CSample::FieldCount - CSample::PeakExpiratoryFlow,
    };
    // The mean of breath field 14..47.
    static constexpr int MeanOfField(int field) { return FirstField + field - CSample::PeakExpiratoryFlow; }

    CSampleWindow() = default;
    CSampleWindow(const CSampleWindow&) = delete;
    CSampleWindow& operator=(const CSampleWindow&) = delete;
    ~CSampleWindow() override = default;

    // Appends a copy; beyond the length the oldest breath leaves. Returns the breaths kept.
    int Add(const CSample& sample);
    // The means over the breaths kept. Until a breath has left, the oldest one only marks where the
    // next one's inspiration began and is not counted. FALSE when no breath counts.
    BOOL Compute(double means[MeanCount]) const;
    void Clear();
    // Returns the previous length; a length below 1 keeps one breath.
    int SetLength(int length);
    int GetLength() const { return m_nLength; }
    int GetCount() const { return int(m_copies.size()); }

private:
    std::deque<CSample> m_copies; // oldest first
    int m_nLength = 8;
    // The breath that last left the window: whether there is one, and its start and end in seconds.
    bool m_bDropped = false;
    double m_dDroppedStart = 0.0;
    double m_dDroppedEnd = 0.0;
};
