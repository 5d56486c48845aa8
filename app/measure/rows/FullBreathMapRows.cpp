// The row computation of CFullBreathMap: breaths in, result rows out.
#include "measure/rows/FullBreathMap.h"

#include "core/Clock.h"
#include "utilities/BodySurface.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/TimeBase.h"
#include "application/VamberApp.h"
#include "ui/WaitCursor.h"

#include <cmath>

namespace {

// Drivers 51..100 of "ErgometrTypeDriver" are bicycle ergometers: their rate is a pedal rate.
constexpr int FirstBicycleDriver = 51;
constexpr int LastBicycleDriver = 100;
// Water vapour pressure at 37 degrees C, mmHg.
constexpr double BodyVapourPressure = 47.0;
// Body (37 degrees C, saturated) to standard (0 degrees C, 760 mmHg, dry) per mmHg: 1 / 863.
constexpr double BtpsToStpdPerMmHg = 0.0011587485515643105;
// RER above this is an artefact of the gas signals.
constexpr double MaxRER = 3.0;
// Breaths counted since the start whose rows set the breathing-reserve reference.
constexpr LONG FirstReferenceBreath = 10;
constexpr LONG LastReferenceBreath = 30;

// a / b, or no value when b is 0 (a row of breaths without duration, a weight not entered).
double Quotient(double a, double b)
{
    return b == 0 ? NO_VALUE : a / b;
}

bool IsBicycle(int driver)
{
    return driver >= FirstBicycleDriver && driver <= LastBicycleDriver;
}

} // namespace

BOOL CFullBreathMap::AddSample(CSample& sample)
{
    m_bRowCreated = FALSE;
    const CVamberApp& app = theApp();
    sample.ScaleVolume(app.m_dVolumeCoefEx);
    FilterHeartRate(sample);
    sample.SetMeasured(IsBicycle(app.m_nErgometerTypeDriver) ? CSample::PedalRate : CSample::Speed, m_dSpeed);
    sample.SetMeasured(CSample::Slope, m_dSlope);
    sample.SetMeasured(CSample::SystolicPressure, m_dSBP);
    sample.SetMeasured(CSample::DiastolicPressure, m_dDBP);
    sample.SetMeasured(CSample::Borg, m_dBorg);
    sample.SetMeasured(CSample::Lactate, m_dLactate);
    sample.SetMeasured(CSample::Fatigue, m_dFatigue);
    m_pWorking->AddCopy(sample);
    m_pOriginal->AddCopy(sample);
    m_wLoads.Add(m_wLoad);
    ++m_nBreathCounter;
    Recompute();
    return m_bRowCreated;
}

void CFullBreathMap::FilterHeartRate(CSample& sample)
{
    const double last = GetSize() > 0 ? (*GetRecord(GetSize() - 1))[CRecord::HR] : 0.0;
    const double hr = sample.GetField(CSample::HeartRate);
    const DWORD now = GetTickCount();
    if (hr == 0 && m_dPreviousHR != 0) {
        m_dwDropoutTick = now;
        m_bDropout = true;
    }
    const bool plausible = hr != 0 ? std::fabs(hr - last) <= HeartRateBand : last == 0;
    // Right after a dropout the belt or the bridge often sends nothing or nonsense for a few
    // seconds; the last row's rate stands in for it meanwhile.
    if (!plausible && m_bDropout && DWORD(now - m_dwDropoutTick) < HeartRateHoldMs)
        sample.SetMeasured(CSample::HeartRate, last);
    m_dPreviousHR = hr;
}

double CFullBreathMap::CorrectVolume(double litres) const
{
    const double t = m_nTemperature;
    // 1.19 - 0.0037 T - 0.000041 T^2 approximates the ambient (saturated) to BTPS factor.
    return litres * (1 + 0.5 * (1.19 - t * (t * 0.000041 + 0.0037) - 1));
}

void CFullBreathMap::SetRowTime(CRecord& row, LONG seconds)
{
    row.m_time.SetTime(seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

BOOL CFullBreathMap::AccumulateSample(int i)
{
    if (i < 0 || i >= m_pWorking->GetSize())
        return FALSE;
    const CSample& s = *m_pWorking->GetSample(i);
    double m[CSampleWindow::MeanCount];
    m_window.Add(s);
    if (!m_window.Compute(m)) {
        ++m_nNextBreath;
        return FALSE;
    }
    CRecord& r = *m_pAccumulating;
    r[CRecord::HR] += s.GetField(CSample::HeartRate);
    r[CRecord::TE] += m[CSampleWindow::TE];
    r[CRecord::TI] += m[CSampleWindow::TI];
    r[CRecord::TTOT] += m[CSampleWindow::TTOT];
    const double volume = CorrectVolume(m[CSampleWindow::Volume]);
    r[CRecord::TV] += volume;
    m_dCumulativeVolume += volume;

    if (s.GetField(CSample::O2) != NO_VALUE) {
        r[CRecord::FEO2] += m[CSampleWindow::O2];
        ++m_nGasBreaths;
    } else if (m_nInterval == 0) {
        for (int v : {CRecord::FEO2, CRecord::FECO2})
            r[v] = NO_VALUE;
    }
    // End-tidal values count only from the breaths that carry them: the row of breaths without any
    // has none, and a breath without one adds no zero to the others' mean.
    const auto endTidal = [&](int field, int value, LONG& breaths) {
        const double mean = m[CSampleWindow::MeanOfField(field)];
        if (s.HasEndTidal(field) && mean != NO_VALUE) {
            r[value] += mean;
            ++breaths;
        }
    };
    endTidal(CSample::EndTidalO2, CRecord::FETO2, m_nEndTidalO2Breaths);
    endTidal(CSample::EndTidalCO2, CRecord::FETCO2, m_nEndTidalCO2Breaths);
    // A breath without CO2 adds the marker itself, so that a row of that breath alone shows none.
    r[CRecord::FECO2] += s.GetField(CSample::CO2) != NO_VALUE ? m[CSampleWindow::CO2] : s.GetField(CSample::CO2);
    r[CRecord::PEF] += m[CSampleWindow::MeanOfField(CSample::PeakExpiratoryFlow)];
    r[CRecord::PIF] += m[CSampleWindow::MeanOfField(CSample::PeakInspiratoryFlow)];

    // The rest from the breath itself.
    r[CRecord::SPO2] += s.GetField(CSample::SpO2);
    for (int k = 0; k < 6; ++k)
        r[CRecord::O2_IN + k] += s.GetField(CSample::InspiredO2 + k);
    r[CRecord::TEMP_EX] += s.GetField(CSample::AmbientTemperature);
    r[CRecord::HMD_EX] += s.GetField(CSample::AmbientHumidity);
    r[CRecord::WATT] += GetLoad(i) > 0 ? GetLoad(i) : 0;
    r[CRecord::SBP] += s.GetField(CSample::SystolicPressure);
    r[CRecord::DBP] += s.GetField(CSample::DiastolicPressure);
    if (s.GetField(CSample::Borg) > 0) {
        r[CRecord::BORG] += s.GetField(CSample::Borg);
        ++m_nBorgBreaths;
    }
    r[CRecord::LCT] += s.GetField(CSample::Lactate);
    r[CRecord::FTG] += s.GetField(CSample::Fatigue);
    for (int k = 0; k < 16; ++k)
        r[CRecord::FirstEcg + k] += s.GetField(CSample::FirstEcg + k);

    if (++m_nRowBreaths == 1)
        SetRowTime(r, m_nInterval == 0 ? LONG(s.GetStartSeconds()) : m_nWindowStart + m_nInterval);
    return TRUE;
}

void CFullBreathMap::CloseRecord()
{
    CRecord& r = *m_pAccumulating;
    const double n = m_nRowBreaths;
    const double g = m_nGasBreaths;
    const double pb = m_wPressure;
    const double w = m_dWeight;
    const double stpd = (pb - BodyVapourPressure) * BtpsToStpdPerMmHg;
    const auto gasMean = [&](int v, double count) {
        r[v] = r[v] == NO_VALUE || count < 1 ? NO_VALUE : r[v] / count;
    };

    for (int v : {CRecord::HR, CRecord::TE, CRecord::TI, CRecord::TV})
        r[v] /= n;
    gasMean(CRecord::FEO2, g);
    gasMean(CRecord::FECO2, n);
    gasMean(CRecord::FETO2, double(m_nEndTidalO2Breaths));
    gasMean(CRecord::FETCO2, double(m_nEndTidalCO2Breaths));

    // Breaths without any duration give no ventilation (and nothing that rests on it).
    const bool timed = r[CRecord::TTOT] != 0;
    r[CRecord::BF] = Quotient(n * 60, r[CRecord::TTOT]);
    r[CRecord::TTOT] /= n;
    const double tv = r[CRecord::TV];
    const double ve = timed ? tv * 60 / r[CRecord::TTOT] : NO_VALUE;
    r[CRecord::VE] = ve;
    // Dead space estimated as (TV in mL + 90) x 0.07 + 140 mL, over the tidal volume VE / BF.
    r[CRecord::VD_VT] = timed && ve != 0 ? ((tv * 1000 + 90) * 0.07 + 140) * r[CRecord::BF] / (ve * 1000) : NO_VALUE;
    r[CRecord::TI_TE] = Quotient(r[CRecord::TI], r[CRecord::TE]);
    r[CRecord::TI_TTOT] = Quotient(r[CRecord::TI], r[CRecord::TTOT]);

    const double feo2 = r[CRecord::FEO2];
    const double feco2 = r[CRecord::FECO2];
    // Haldane: the O2 value is the drop of the O2 fraction; 0.263 = FI / (1 - FI) for inspired air.
    double vo2 = (feo2 * 1.263 - feco2 * 0.263) * ve * stpd * 0.01;
    if (vo2 <= 0)
        vo2 = 0;
    const double vco2 = feco2 * ve * stpd * 0.01;
    r[CRecord::VO2] = vo2;
    r[CRecord::VCO2] = vco2;
    double rer = vo2 == 0 ? 0 : vco2 / vo2;
    if (rer > MaxRER)
        rer = 0;
    r[CRecord::RER] = rer;
    // Equivalents of no uptake or output are no number.
    r[CRecord::EQO2] = Quotient(ve, vo2);
    r[CRecord::EQCO2] = Quotient(ve, vco2);
    const double hr = r[CRecord::HR];
    const double vo2kg = Quotient(vo2 * 1000, w);
    r[CRecord::VO2_KG] = vo2kg;
    r[CRecord::MET] = vo2kg == NO_VALUE ? NO_VALUE : vo2kg * 0.2857142857142857;
    // A row without heart rate (no monitor, or none given) has no oxygen pulse.
    r[CRecord::VO2_HR] = Quotient(vo2 * 1000, hr);
    r[CRecord::VO2_KG_HR] = vo2kg == NO_VALUE ? NO_VALUE : Quotient(vo2kg, hr);
    for (int v : {CRecord::PEF, CRecord::PIF, CRecord::SPO2})
        r[v] /= n;
    r[CRecord::TV_TE] = Quotient(tv, r[CRecord::TE]);
    const double dry = pb - BodyVapourPressure;
    r[CRecord::PEO2] = dry * feo2 * 0.01;
    r[CRecord::PECO2] = dry * feco2 * 0.01;
    const auto pressure = [dry](double fraction) { return fraction == NO_VALUE ? NO_VALUE : dry * fraction * 0.01; };
    r[CRecord::PETO2] = pressure(r[CRecord::FETO2]);
    r[CRecord::PETCO2] = pressure(r[CRecord::FETCO2]);
    r[CRecord::BR] = 0;
    r[CRecord::VET_SUM] = m_dCumulativeVolume;
    for (int v = CRecord::O2_IN; v <= CRecord::DBP; ++v)
        r[v] /= n;
    r[CRecord::BORG] = m_nBorgBreaths > 0 ? std::trunc(r[CRecord::BORG] / m_nBorgBreaths + 0.5) : NO_VALUE;
    r[CRecord::LCT] /= n;
    r[CRecord::FTG] /= n;

    // ISO 8996 metabolic rate per m^2 of DuBois body surface.
    const double bsa = DuBoisSurface(m_nHeight, w);
    r[CRecord::M] = bsa > 0 ? (rer * 0.23 + 0.77) * vo2 * 352.38 / bsa : 0;
    r[CRecord::TEMP_EX] /= n;
    r[CRecord::HMD_EX] /= n;
    const double t = r[CRecord::TEMP_EX];
    r[CRecord::HMD_EX_PA] = 6.112 * std::exp(17.67 * t / (t + 243.5)) * r[CRecord::HMD_EX] * 0.01; // Magnus
    r[CRecord::WATT] /= n;
    const double speed = r[CRecord::SPEED];
    r[CRecord::PRED_VO2] = speed * 1.665 + r[CRecord::SLOPE] * speed * 0.3 + 3.5;
    r[CRecord::EE] = (rer * 5.1392 + 15.983) * vo2; // Lusk/Weir, kJ/min
    for (int k = 0; k < 16; ++k)
        r[CRecord::FirstEcg + k] /= n;

    if (feo2 == NO_VALUE || feco2 == NO_VALUE || !timed) {
        // Without gases nothing of the gas exchange is known, energy and metabolic rate included.
        for (int v : {CRecord::PETCO2, CRecord::PETO2, CRecord::PECO2, CRecord::PEO2, CRecord::VO2_KG_HR,
                      CRecord::VO2_HR, CRecord::MET, CRecord::VO2_KG, CRecord::EQCO2, CRecord::EQO2, CRecord::RER,
                      CRecord::VCO2, CRecord::VO2, CRecord::M, CRecord::EE})
            r[v] = NO_VALUE;
        if (!(theApp().m_nAplicationType & APPLICATION_TYPE_NO_GAS))
            r[CRecord::VD_VT] = NO_VALUE;
    }

    // Breathing reserve against the ventilation of the first minute or so of breathing at rest.
    // k is the number of breaths the map held when this row closed while the test was recorded:
    // the row's breaths, those before them and the next one, whose start closed the row. Counted
    // from the breaths kept, a rebuild of the rows (another interval, an edit, an opened file)
    // takes the same reference from the same rows as the recording did.
    const LONG k = m_nNextBreath + m_nRowBreaths + 1;
    if (k > FirstReferenceBreath && k < LastReferenceBreath && ve != NO_VALUE) {
        m_dRefVentilation += ve;
        ++m_nRefRows;
    } else if (k >= LastReferenceBreath && !m_bRefFormed) {
        m_bRefFormed = true;
        if (m_nRefRows > 0)
            m_dRefVentilation /= m_nRefRows;
    }
    if (k > LastReferenceBreath && m_bRefFormed && m_nRefRows > 0 && ve != NO_VALUE)
        r[CRecord::BR] = Quotient((ve - m_dRefVentilation) * 100, ve);

    Add(new CRecord(r));
    r.Reset();
    m_nWindowStart += m_nInterval;
    m_nNextBreath += m_nRowBreaths;
    m_nRowBreaths = m_nGasBreaths = m_nBorgBreaths = m_nEndTidalO2Breaths = m_nEndTidalCO2Breaths = 0;
    m_bRowCreated = TRUE;
}

void CFullBreathMap::Recompute()
{
    const int count = m_pWorking->GetSize();
    if (count == 0)
        return;
    const double last = m_pWorking->GetSample(count - 1)->GetStartSeconds();
    const LONG lastInt = LONG(last);
    const LONG interval = m_nInterval;
    const bool phaseMode = m_dwConsiderPhases && interval != 0 && m_dwPhaseTimes.GetSize() > 0;
    int phase = 0;
    LONG phaseEnd = phaseMode ? LONG(m_dwPhaseTimes[0]) : 0;
    // Clamps the window so that it closes at the newest breath at the latest.
    const auto clampToLast = [&] {
        if (m_nWindowStart + m_nInterval > lastInt)
            m_nInterval = lastInt - m_nWindowStart;
    };
    // A test that is no longer recorded gets no more breaths: its last window closes with the newest.
    if (theApp().m_nState & VS_RESULTS)
        clampToLast();

    LONG resume = interval; // the interval in force before the last phase cut
    for (int i = m_nNextBreath; i < count - 1; ++i) {
        if (last < m_nWindowStart + m_nInterval)
            break;
        m_nInterval = resume;
        clampToLast();
        if (!AccumulateSample(i))
            continue;
        const double nextStart = m_pWorking->GetSample(i + 1)->GetStartSeconds();
        if (nextStart < m_nWindowStart + m_nInterval && !(phaseMode && nextStart >= phaseEnd))
            continue;
        if (phaseMode && phaseEnd <= nextStart) {
            // A phase end after the window start and less than two intervals beyond it ends the
            // window there.
            if (std::abs(m_nWindowStart - phaseEnd + m_nInterval) < m_nInterval) {
                resume = m_nInterval;
                m_nInterval = phaseEnd - m_nWindowStart;
                SetRowTime(*m_pAccumulating, phaseEnd);
            }
            if (phase + 1 < m_dwPhaseTimes.GetSize())
                phaseEnd += LONG(m_dwPhaseTimes[++phase]);
        }
        CloseRecord();
        clampToLast();
    }
    m_nInterval = interval;
}

void CFullBreathMap::ResetRows()
{
    m_pAccumulating->Reset();
    m_window.Clear();
    DeleteRows();
    m_nNextBreath = 0;
    m_nWindowStart = 0;
    m_nRowBreaths = m_nGasBreaths = m_nBorgBreaths = m_nEndTidalO2Breaths = m_nEndTidalCO2Breaths = 0;
    m_dCumulativeVolume = 0;
    // The breathing-reserve reference is formed again from the rows rebuilt.
    m_dRefVentilation = 0;
    m_nRefRows = 0;
    m_bRefFormed = false;
}

void CFullBreathMap::Recalculate()
{
    CWaitCursor wait;
    ResetRows();
    Recompute();
}

void CFullBreathMap::SetInterval(int seconds)
{
    m_nInterval = seconds;
    Recalculate();
}

void CFullBreathMap::SetPhaseTimes(const CDWordArray& durations)
{
    const int count = m_pWorking->GetSize();
    const double last = count > 0 ? m_pWorking->GetSample(count - 1)->GetStartSeconds() : 0.0;
    m_dwPhaseTimes.RemoveAll();
    double end = 0;
    for (int i = 0; i < durations.GetSize() && end + durations[i] <= last; ++i) {
        end += durations[i];
        m_dwPhaseTimes.Add(durations[i]);
    }
    if (last > end)
        m_dwPhaseTimes.Add(DWORD(last - end));
}
