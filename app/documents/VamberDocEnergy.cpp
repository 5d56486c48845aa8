// Energy expenditure at rest (phase 0) and in the first exercise phase (phase 1), by indirect
// calorimetry or by the minute-ventilation method; the predicted BMR; the energy table of the
// report's calorimetry pages.
#include "documents/VamberDoc.h"

#include "documents/CaloricEquivalent.h"
#include "utilities/BodySurface.h"
#include "measure/rows/BreathByBreathRows.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"

#include "patient/PatientData.h"

#include <algorithm>
#include <cmath>

namespace {

// The first 3 minutes of a phase are the subject's adaptation and stay out of every mean.
constexpr int AdaptationSeconds = 180;
// RER stays steady while within this share of its running mean.
constexpr double SteadyRerBand = 0.2;
// The reciprocal of 1.333 hPa per mmHg: 1013 hPa becomes about 759.9 mmHg.
constexpr double MmHgPerHPa = 0.7501875468867217;
// The pressure of water vapour in gas saturated at body temperature; it is taken off the
// barometric pressure before the ventilation is converted.
constexpr double WaterVapourMmHg = 47;
constexpr double PerMmHgVentilation = 0.0011587485515643105; // 1/863
constexpr double InspiredO2Share = 0.21;
// Result codes of the energy operations.
enum { ENERGY_DONE = 1, ENERGY_NO_PHASES = -1, ENERGY_PHASE_SHORT = -2, ENERGY_RER_UNSTEADY = -3, ENERGY_NO_EQUIVALENT = -4 };

// The setting is in minutes while phases and rows are timed in seconds. The same minimum is
// applied to the length of a phase and to its steady part.
int MinimumPhaseSeconds() { return theApp().m_nMinPhsTimeEnergy * 60; }

} // namespace

// Returns the seconds from the phase start to the first row whose RER leaves the band, or to the
// first row past the phase end if none does. The adaptation is included in that time: with a phase
// starting at 300, a break at 700 gives 400. It returns 0 for a phase that is absent or too short,
// and when the rows run out before either event.
int CVamberDoc::FindSteadyRerTime(int nPhase, BOOL bReal)
{
    const std::vector<CPhase> phases = bReal ? m_pPhaseData->GetRealPhases() : m_pPhaseData->GetProjectedPhases();
    if (nPhase < 0 || nPhase >= int(phases.size()))
        return 0;
    const int duration = phases[size_t(nPhase)].GetSeconds();
    if (duration < MinimumPhaseSeconds())
        return 0;
    const int start = CPhaseData::EndTime(phases, nPhase - 1);
    const int end = start + duration;
    const CFullBreathMap& map = *m_pFullBreathMap;
    double sum = 0, mean = 0;
    int count = 0;
    for (int r = 0; r < map.GetSize(); ++r) {
        // Whole seconds, so that a row at 480.7 still belongs to a phase ending at 480.
        const int t = int(std::trunc(map.GetParamValue(r, P_TIME)));
        if (t < start + AdaptationSeconds)
            continue;
        if (t > end)
            return t - start;
        const double rer = map.GetParamValue(r, P_RER);
        sum += rer;
        // The first non-zero RER becomes its own reference and so passes the test below.
        if (mean == 0)
            mean = rer;
        // The row is held against the mean of the rows before it: a mean of 0.80 allows 0.64 to
        // 0.96, and a row of 1.00 ends the steady part.
        if (rer > (1 + SteadyRerBand) * mean || rer < (1 - SteadyRerBand) * mean)
            return t - start;
        // Zero rows ahead of the first real RER are not counted, so they do not pull the mean
        // down.
        if (mean != 0) {
            ++count;
            mean = sum / count;
        }
    }
    return 0;
}

// Averages the rows from the end of the adaptation up to and including 'end': start 0 and end 600
// take the rows of seconds 180 to 600. pMeans must hold PhaseMeanCount values.
void CVamberDoc::ComputePhaseMeans(double* pMeans, int phase, int start, int end, BOOL bReal)
{
    std::fill(pMeans, pMeans + PhaseMeanCount, 0.0);
    const CFullBreathMap& map = *m_pFullBreathMap;
    int rows = 0;
    for (int r = 0; r < map.GetSize(); ++r) {
        const double t = std::trunc(map.GetParamValue(r, P_TIME));
        if (t < start + AdaptationSeconds || t > end)
            continue;
        for (int p = 2; p < PhaseMeanCount; ++p)
            pMeans[p] += map.GetParamValue(r, p);
        ++rows;
    }
    // With no row in the range the means stay 0 instead of being divided by zero.
    if (rows > 0)
        for (int p = 0; p < PhaseMeanCount; ++p)
            pMeans[p] /= rows;
    // The first two places hold no means: a constant 1 and the full length of the phase in
    // seconds, even when a shorter part was averaged.
    pMeans[0] = 1.0;
    const std::vector<CPhase> phases = bReal ? m_pPhaseData->GetRealPhases() : m_pPhaseData->GetProjectedPhases();
    pMeans[1] = phase < int(phases.size()) ? phases[size_t(phase)].GetSeconds() : 0;
}

void CVamberDoc::ComputeRestPhaseMeans(int start, int end, BOOL bReal)
{
    ComputePhaseMeans(m_adRestPhaseMeans, 0, start, end, bReal);
}

void CVamberDoc::ComputeExercisePhaseMeans(int start, int end, BOOL bReal)
{
    ComputePhaseMeans(m_adExercisePhaseMeans, 1, start, end, bReal);
}

// ----------------------------------------------------------------------- energy of phase 0 and 1

int CVamberDoc::ComputePhaseEnergy(int phase, bool indirect, double& energy)
{
    // Set first, so that each early return leaves -1 beside its error code.
    energy = -1.0;
    // Rest needs one phase, the exercise two, of the same kind.
    const std::vector<CPhase> phases = PhasesWithAtLeast(phase + 1);
    if (phases.empty())
        return ENERGY_NO_PHASES;
    const BOOL real = m_pPhaseData->GetRealCount() > phase; // the phases above are the real ones
    // Lives until the method returns, so the RER search and the means both read the map while it
    // exists.
    CBreathByBreathRows perBreath(*m_pFullBreathMap, CBreathByBreathRows::OnlyWhenAveraged);
    const int minimum = MinimumPhaseSeconds();
    int analysed = phases[size_t(phase)].GetSeconds();
    if (analysed < minimum)
        return ENERGY_PHASE_SHORT;
    if (indirect) {
        // From here only the steady part counts, and it must reach the minimum too: with 300
        // seconds required, a break at 280 fails and one at 400 limits the means to the first 400
        // seconds.
        analysed = FindSteadyRerTime(phase, real);
        if (analysed < minimum)
            return ENERGY_RER_UNSTEADY;
    }
    const int phaseStart = CPhaseData::EndTime(phases, phase - 1);
    double* means = phase == 0 ? m_adRestPhaseMeans : m_adExercisePhaseMeans;
    ComputePhaseMeans(means, phase, phaseStart, phaseStart + analysed, real);
    if (!indirect) {
        // At 760 mmHg a mean ventilation of 10 gives 713 / 863 * 10 * 0.21, about 1.73.
        energy = (PressureMmHg() - WaterVapourMmHg) * PerMmHgVentilation * means[P_VE] * InspiredO2Share;
        return ENERGY_DONE;
    }
    const double equivalent = GetCaloricEquivalent(means[P_RER]);
    // -1 marks an RER without an equivalent and must be caught before it is multiplied into an
    // energy.
    if (equivalent == -1.0)
        return ENERGY_NO_EQUIVALENT;
    energy = equivalent * means[P_VO2];
    return ENERGY_DONE;
}

double CVamberDoc::PressureMmHg() const
{
    int temperature = 0, pressure = 0, humidity = 0;
    COleDateTime date;
    // The ambient pressure is converted from hPa; the one kept with the rows is already in mmHg
    // and is returned as it is.
    if (m_pTestData->GetAmbient(temperature, pressure, humidity, date))
        return pressure * MmHgPerHPa;
    // A test without ambient conditions: the pressure its rows were computed with.
    WORD mmHg = 0;
    SHORT rowsTemperature = 0, height = 0;
    double weight = 0;
    m_pFullBreathMap->GetConditions(mmHg, rowsTemperature, weight, height);
    return mmHg;
}

// Both methods write the same two members, so the last one run decides what they hold;
// m_nEnergyUnit tells which it was.
int CVamberDoc::ComputeRestEnergy() { return ComputePhaseEnergy(0, true, m_dRestEnergy); }
int CVamberDoc::ComputeExerciseEnergy() { return ComputePhaseEnergy(1, true, m_dExerciseEnergy); }
int CVamberDoc::ComputeRestEnergyFromVE() { return ComputePhaseEnergy(0, false, m_dRestEnergy); }
int CVamberDoc::ComputeExerciseEnergyFromVE() { return ComputePhaseEnergy(1, false, m_dExerciseEnergy); }

void CVamberDoc::ComputeEnergy()
{
    // During an acquisition the earlier results, codes and unit stay untouched.
    if (AcquisitionRuns())
        return;
    if (m_pTestData->m_dwIndirectCalorimetry == 1) {
        m_nEnergyUnit = ENERGY_KCAL_PER_MIN;
        m_nRestEnergyResult = ComputeRestEnergy();
        m_nExerciseEnergyResult = ComputeExerciseEnergy();
    } else {
        m_nEnergyUnit = ENERGY_O2_L_PER_MIN;
        m_nRestEnergyResult = ComputeRestEnergyFromVE();
        m_nExerciseEnergyResult = ComputeExerciseEnergyFromVE();
    }
}

// ----------------------------------------------------------------------------- BMR and the table

double CVamberDoc::GetBMR(int nFormula) const
{
    if (!m_pPatient)
        return -1.0;
    const double w = m_pPatient->m_dWeight;
    const double h = m_pPatient->m_nHeight;
    // The age on the day of the test, as the predicted values take it; today's without a test date.
    int age = m_pPatient->GetAgeAtTest();
    // A negative age means that none could be had for the test day.
    if (age < 0)
        age = m_pPatient->GetAge();
    const double a = age;
    const bool woman = m_pPatient->IsFemale();
    switch (nFormula) {
    case 1: // Harris-Benedict
        // For a man of 70 kg, 175 cm and 30 years: 66 + 962.5 + 875 - 202.8 = 1700.7.
        return woman ? 655.1 + 9.56 * w + 1.85 * h - 4.68 * a : 66 + 13.75 * w + 5 * h - 6.76 * a;
    case 2: // weight only
        return woman ? 795 + 7.2 * w : 879 + 10.2 * w;
    case 3: // Mifflin-St Jeor
        return 10 * w + 6.25 * h - 5 * a + (woman ? -161 : 5);
    default:
        return -1.0;
    }
}

// Fills 27 values: nine for e1, nine for e2, then e1 as a percentage of e2. Each nine runs
// absolute, per weight, per body surface, and each of these per minute, hour and day.
void CVamberDoc::ComputeEnergyTable(double e1, double e2, double* pOut) const
{
    // Without a patient both divisors are 0, so only the absolute rates get values.
    const double weight = m_pPatient ? m_pPatient->m_dWeight : 0;
    const double surface = m_pPatient ? DuBoisSurface(m_pPatient->m_nHeight, weight) : 0;
    // A rate per minute, hour and day, itself and per divisor; no value for a divisor of 0.
    const auto rates = [](double r, double divisor, double* out) {
        for (int i = 0; i < 3; ++i) {
            static constexpr double Minutes[3] = {1, 60, 1440};
            // A rate of 1.2 at a weight of 60 gives 0.02, 1.2 and 28.8.
            out[i] = divisor == 0 ? NO_VALUE : r / divisor * Minutes[i];
        }
    };
    for (int group = 0; group < 2; ++group) {
        const double r = group == 0 ? e1 : e2;
        double* out = pOut + 9 * group;
        rates(r, 1, out);
        rates(r, weight, out + 3);
        rates(r, surface, out + 6);
    }
    for (int i = 0; i < 9; ++i) {
        const double num = pOut[i], den = pOut[9 + i];
        // The marker is tested before the division so that it never enters a percentage; 1.5
        // against 1.2 gives 125.
        pOut[18 + i] = num == NO_VALUE || den == NO_VALUE || den == 0 ? NO_VALUE : 100 * num / den;
    }
}
