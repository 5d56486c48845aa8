/*
 * Smooths breaths by keeping copies of the latest ones and averaging them on request. Breaths
 * enter at the back through Add; the one that last left at the front passes its end time on to
 * Compute, which needs it to time the inspiration of the oldest breath still kept. Compute leaves
 * the window unchanged.
 */
#include "measure/rows/SampleWindow.h"

#include "measure/rows/NoValue.h"

#include <algorithm>

namespace {

bool IsEndTidal(int field) { return field == CSample::EndTidalO2 || field == CSample::EndTidalCO2; }

} // namespace

int CSampleWindow::Add(const CSample& sample)
{
    m_copies.push_back(sample);
    while (int(m_copies.size()) > m_nLength) {
        const CSample& oldest = m_copies.front();
        m_bDropped = true;
        m_dDroppedStart = oldest.GetStartSeconds();
        m_dDroppedEnd = oldest.GetEndSeconds();
        m_copies.pop_front();
    }
    return int(m_copies.size());
}

BOOL CSampleWindow::Compute(double means[MeanCount]) const
{
    std::fill(means, means + MeanCount, 0.0);
    int counted = 0;
    int endTidal[2] = {}; // breaths that carry end-tidal O2, CO2
    double reference = 0.0; // end of the breath before the one being added
    double tiSum = 0.0;
    double teSum = 0.0;
    bool first = true;
    for (const CSample& s : m_copies) {
        const double start = s.GetStartSeconds();
        const double end = s.GetEndSeconds();
        if (first) {
            first = false;
            // With 8 breaths at length 8 nothing has left, so the oldest only gives the reference
            // and 7 count. After a ninth, the dropped breath's end is the reference and all 8
            // count.
            if (!m_bDropped) {
                reference = end;
                continue;
            }
            reference = m_dDroppedEnd;
        }
        ++counted;
        means[Volume] += s.GetVolume();
        means[HeartRate] += s.GetField(CSample::HeartRate);
        means[O2] += s.GetField(CSample::O2) * CSample::GasStep;
        means[CO2] += s.GetField(CSample::CO2) * CSample::GasStep;
        tiSum += start - reference;
        teSum += end - start;
        for (int f = CSample::PeakExpiratoryFlow; f < CSample::FieldCount; ++f)
            if (!IsEndTidal(f))
                means[MeanOfField(f)] += s.GetField(f);
        for (int f : {CSample::EndTidalO2, CSample::EndTidalCO2})
            if (s.HasEndTidal(f)) {
                means[MeanOfField(f)] += s.GetField(f);
                ++endTidal[f - CSample::EndTidalO2];
            }
        reference = end;
    }
    if (counted == 0)
        return FALSE;
    means[TI] = tiSum;
    means[TE] = teSum;
    means[TTOT] = tiSum + teSum;
    // End-tidal sums are skipped because they have their own divisor below. The index maps back to
    // its field: mean 9 is 9 - 7 + 14 = 16, EndTidalO2.
    for (int m = 0; m < MeanCount; ++m)
        if (!IsEndTidal(m - FirstField + CSample::PeakExpiratoryFlow))
            means[m] /= counted;
    // An end-tidal mean is that of the breaths that carry the value, none without any.
    for (int f : {CSample::EndTidalO2, CSample::EndTidalCO2}) {
        const int carried = endTidal[f - CSample::EndTidalO2];
        means[MeanOfField(f)] = carried > 0 ? means[MeanOfField(f)] / carried : NO_VALUE;
    }
    return TRUE;
}

void CSampleWindow::Clear()
{
    m_copies.clear();
    m_bDropped = false;
    m_dDroppedStart = 0.0;
    m_dDroppedEnd = 0.0;
}

int CSampleWindow::SetLength(int length)
{
    const int previous = m_nLength;
    // Breaths already kept stay until the next Add, whose loop then drops as many as the shorter
    // length requires.
    m_nLength = std::max(length, 1);
    return previous;
}
