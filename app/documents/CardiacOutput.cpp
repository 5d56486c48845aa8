#include "documents/CardiacOutput.h"

#include "utilities/BodySurface.h"
#include "measure/rows/NoValue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// (SO2 %, PO2 mmHg) of the haemoglobin dissociation curve.
constexpr std::pair<double, double> kDissociation[] = {
    {0, 0},   {2, 2},   {4, 4},   {6, 6},   {8, 8},   {10, 9},  {12, 10}, {14, 12}, {16, 13},
    {18, 14}, {20, 15}, {22, 16}, {24, 17}, {26, 18}, {28, 19}, {30, 20}, {32, 20}, {34, 21},
    {36, 22}, {38, 23}, {40, 23}, {42, 24}, {44, 25}, {46, 25}, {48, 26}, {50, 27}, {52, 28},
    {54, 29}, {56, 30}, {58, 31}, {60, 32}, {62, 33}, {64, 34}, {66, 35}, {68, 36}, {70, 38},
    {72, 39}, {74, 40}, {76, 42}, {78, 44}, {80, 46}, {82, 48}, {84, 51}, {86, 54}, {88, 56},
    {90, 60}, {92, 64}, {94, 70}, {96, 74}, {98, 84}, {100, 100},
};

bool IsValue(double v)
{
    return v != NO_VALUE;
}

// a / b, the marker when b is 0 or either is the marker.
double Ratio(double a, double b)
{
    return IsValue(a) && IsValue(b) && b != 0 ? a / b : NO_VALUE;
}

// The CO2 content (vol %) of blood at a CO2 pressure (mmHg) and an O2 saturation (%).
double CO2Content(double pco2, double so2)
{
    return 0.1 * (462 * std::exp(0.00415 * pco2) - 340 * std::exp(-0.0445 * pco2) + 0.62 * (97.5 - so2));
}

} // namespace

bool CCardiacOutput::AreBloodValuesKnown(double temperature, double pH, double hb)
{
    return temperature > 0 && pH > 0 && hb > 0;
}

double CCardiacOutput::PO2FromSO2(double so2)
{
    for (size_t i = 0; i < std::size(kDissociation); ++i) {
        if (so2 == kDissociation[i].first)
            return kDissociation[i].second;
        if (i > 0 && so2 > kDissociation[i - 1].first && so2 < kDissociation[i].first)
            return (kDissociation[i - 1].second + kDissociation[i].second) / 2;
    }
    return so2 > 100 ? 100 : 0;
}

double CCardiacOutput::Mean(int param) const
{
    if (m_stable.empty())
        return 0;
    double sum = 0;
    for (int r : m_stable)
        sum += m_in.value(r, param);
    return sum / double(m_stable.size());
}

void CCardiacOutput::Compute()
{
    const auto& v = m_in.value;
    const int w = m_in.pressureMmHg - 47; // dry-gas pressure, mmHg

    // The stable breaths between the previous phase and this one, newest first: those with the
    // gas values that the computation uses. End-tidal O2 is not among them: the unit never measures
    // it, and the alveolar O2 comes from the alveolar gas equation.
    m_stable.clear();
    for (int r = m_in.firstRow; r > m_in.previousRow; --r)
        if (v(r, P_FETCO2) > 0 && v(r, P_FECO2) > 0 && v(r, P_VCO2) > 0)
            m_stable.push_back(r);
    const double fetco2 = Mean(P_FETCO2), feco2 = Mean(P_FECO2);
    const double vco2 = Mean(P_VCO2), tv = Mean(P_TV), spo2 = Mean(P_SPO2), hr = Mean(P_HR);
    const double rer = Mean(P_RER), ve = Mean(P_VE), bf = Mean(P_BF);
    const bool valid = fetco2 > 0;
    const bool blood = AreBloodValuesKnown(m_in.temperature, m_in.pH, m_in.hb);
    // An SpO2 of 0 is no oximeter, not a saturation of 0: what rests on it stays empty.
    const bool saturation = spo2 > 0;

    // Jones: end-tidal CO2 pressure in mmHg, tidal volume in mL.
    const double paco2 = valid ? 5.5 + 0.9 * fetco2 * w / 100 - 0.0021 * tv * 1000 : 0;
    double pao2 = 0;
    if (!blood)
        pao2 = NO_VALUE;
    else if (valid)
        pao2 = paco2 > 0 && saturation ? PO2FromSO2(spo2) / std::pow(10, 0.06 * (std::log10(40.0) - std::log10(paco2)) +
                                                                0.4 * (m_in.pH - 7.4) +
                                                                0.024 * (37 - m_in.temperature))
                         : NO_VALUE;

    // Mixed-venous CO2: the end of the rebreathing phase, at most its last three breaths.
    double fvco2 = 0;
    if (valid) {
        const int first = std::max(m_in.firstRow, m_in.lastRow - 2);
        double sum = 0;
        for (int r = m_in.lastRow; r >= first; --r)
            sum += v(r, P_FECO2);
        fvco2 = m_in.lastRow >= first ? sum / (m_in.lastRow - first + 1) : 0;
    }
    const double pvco2 = valid ? w * fvco2 / 100 : 0;
    const double vdve = valid ? (fetco2 - feco2) / fetco2 : 0;
    const double load = m_in.firstRow - 1 >= 0 ? v(m_in.firstRow - 1, P_LOAD) : 0;

    const double cao2 = IsValue(pao2) ? 1.36 * m_in.hb * spo2 / 100 + 0.0032 * pao2 : NO_VALUE;
    double caco2 = 0, cvco2 = 0, qa = 0;
    if (valid) {
        caco2 = CO2Content(paco2, spo2);
        cvco2 = CO2Content(pvco2, spo2);
        qa = Ratio(vco2 * 100, cvco2 - caco2);
    }
    const double sv = IsValue(qa) && hr > 0 ? qa / hr * 1000 : NO_VALUE;
    const double surface = DuBoisSurface(m_in.height, m_in.weight);
    const double cvaco2 = cvco2 - caco2;
    const double cvao2 = valid ? Ratio(cvaco2, rer) : 0;
    const double va = bf != 0 ? (tv - vdve * ve / bf) * bf : NO_VALUE;
    const double vaqa = valid ? Ratio(va, qa) : 0;
    // Alveolar gas equation on room air, R the stable breaths' exchange ratio.
    const double alveolar = valid && rer > 0 ? kFiO2 * w - paco2 * (kFiO2 + (1 - kFiO2) / rer) : NO_VALUE;
    double paao2 = 0;
    if (!blood)
        paao2 = NO_VALUE;
    else if (valid)
        paao2 = IsValue(alveolar) && IsValue(pao2) ? alveolar - pao2 : NO_VALUE;
    const auto known = [blood](double x) { return blood ? x : NO_VALUE; };

    m_results = {
        m_stable.empty() ? NO_VALUE : (valid ? fetco2 : 0),
        paco2,
        pao2,
        known(m_in.hb),
        known(m_in.pH),
        known(m_in.temperature),
        fvco2,
        valid ? vco2 : 0,
        saturation ? spo2 : NO_VALUE,
        valid ? rer : 0,
        feco2,
        vdve,
        hr,
        load,
        cao2,
        // Their difference, and what rests on it, does not depend on the saturation.
        saturation ? caco2 : NO_VALUE,
        saturation ? cvco2 : NO_VALUE,
        pvco2,
        qa,
        sv,
        Ratio(hr, surface),
        Ratio(sv, surface),
        Ratio(qa, surface),
        cvaco2,
        cvao2,
        va,
        vaqa,
        paao2,
        ve,
        tv,
        bf,
    };

    const double age = m_in.age;
    // Sorbini's regression of arterial PO2 on age (seated, breathing air). It stays below the
    // alveolar PO2 of air at every age, so the predicted A-a difference is never negative.
    const double predictedPaO2 = 109 - 0.43 * age;
    const double ci = 0.023 * age + 4.874, svi = 71 - 0.26 * age;
    const double surfaceP = DuBoisSurface(m_in.patientHeight, m_in.patientWeight);
    m_predicted.fill(NO_VALUE);
    m_predicted[1] = 40.0;
    m_predicted[2] = predictedPaO2;
    m_predicted[3] = 15.0;
    m_predicted[4] = 7.4;
    m_predicted[5] = 37.0;
    m_predicted[8] = 97.0;
    m_predicted[11] = 0.2;
    m_predicted[18] = ci * surfaceP;
    m_predicted[19] = svi * surfaceP;
    m_predicted[21] = svi;
    m_predicted[22] = ci;
    m_predicted[27] = IsValue(alveolar) ? alveolar - predictedPaO2 : NO_VALUE;
}
