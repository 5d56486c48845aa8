#include "measure/rows/FullBreathMap.h"

#include "measure/rows/BreathByBreathRows.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/OwnedObjects.h"
#include "measure/rows/TimeBase.h"
#include "application/VamberApp.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CFullBreathMap, CObArray, VERSIONABLE_SCHEMA | CFullBreathMap::SchemaCurrent)

namespace {

constexpr double MmHgPerHPa = 0.7501875468867217;
// Files before schema 2 did not hold the gas temperature.
constexpr SHORT OldFileTemperature = 22;

} // namespace

CFullBreathMap::CFullBreathMap()
    : m_dStabilVolume(NO_VALUE),
      m_pAT(new CRecord),
      m_pRCP(new CRecord),
      m_pAeT(new CRecord),
      m_pChartOnLineData(new CChartOnLineData),
      m_pWorking(new CBreathMap),
      m_pOriginal(new CBreathMap),
      m_pAccumulating(new CRecord)
{
    const CVamberApp& app = theApp();
    m_window.SetLength(app.m_nMASampleSize);
    m_strEcgSelection = app.m_strTombelParams;
    std::fill(std::begin(m_adGasCorrection), std::end(m_adGasCorrection), 0.0);
}

CFullBreathMap::~CFullBreathMap()
{
    DeleteRows();
    delete m_pAT;
    delete m_pRCP;
    delete m_pAeT;
    delete m_pChartOnLineData;
    delete m_pWorking;
    delete m_pOriginal;
    delete m_pAccumulating;
}

void CFullBreathMap::DeleteRows()
{
    DeleteOwnedObjects(*this);
}

// ---------------------------------------------------------------------------------------- rows

int CFullBreathMap::LastRowAtOrBefore(double seconds) const
{
    // Rows 1.. are in time order: halve the range to the first row later than 'seconds'.
    int first = 1;
    int count = std::max(int(GetSize()) - 1, 0);
    while (count > 0) {
        const int half = count / 2;
        if (GetSecondsOfDay(GetRecord(first + half)->m_time) <= seconds) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first - 1; // the row before the first later one, 0 when none is at or before
}

// ---------------------------------------------------------------------------------------- values

void CFullBreathMap::SetConditions(SHORT pressureHPa, SHORT temperature, double weight, SHORT height)
{
    m_wPressure = WORD(LONG(pressureHPa * MmHgPerHPa));
    m_nTemperature = temperature;
    m_dWeight = weight;
    m_nHeight = height;
}

void CFullBreathMap::GetConditions(WORD& pressureMmHg, SHORT& temperature, double& weight, SHORT& height) const
{
    pressureMmHg = m_wPressure;
    temperature = m_nTemperature;
    weight = m_dWeight;
    height = m_nHeight;
}

void CFullBreathMap::SetErgometerState(WORD load, double speedOrPedalRate, double slope)
{
    m_wLoad = load;
    m_dSpeed = speedOrPedalRate;
    m_dSlope = slope;
}

void CFullBreathMap::SetManualValues(double sbp, double dbp, double borg, double lactate, double fatigue)
{
    // 0 stands for "not entered" in the entry dialog, so it never wipes a value out.
    const auto keep = [](double& member, double value) {
        if (value > 0)
            member = value;
    };
    keep(m_dSBP, sbp);
    keep(m_dDBP, dbp);
    keep(m_dBorg, borg);
    keep(m_dLactate, lactate);
    keep(m_dFatigue, fatigue);
}

void CFullBreathMap::GetManualValues(double& sbp, double& dbp, double& borg, double& lactate, double& fatigue) const
{
    sbp = m_dSBP;
    dbp = m_dDBP;
    borg = m_dBorg;
    lactate = m_dLactate;
    fatigue = m_dFatigue;
}

void CFullBreathMap::SetCOValues(double bodyTemperature, double bodyPH, double hb)
{
    m_dBodyTemperature = bodyTemperature;
    m_dBodyPH = bodyPH;
    m_dHb = hb;
}

void CFullBreathMap::GetCOValues(double& bodyTemperature, double& bodyPH, double& hb) const
{
    bodyTemperature = m_dBodyTemperature;
    bodyPH = m_dBodyPH;
    hb = m_dHb;
}

void CFullBreathMap::SetGasCorrection(const double coefficients[8])
{
    std::copy(coefficients, coefficients + 8, m_adGasCorrection);
}

// ---------------------------------------------------------------------------------------- breaths

void CFullBreathMap::SetLoads(const CWordArray& loads)
{
    if (loads.GetSize() == 0 || loads.GetSize() != m_wLoads.GetSize())
        return;
    m_wLoads.Copy(loads);
    Recalculate();
}

int CFullBreathMap::GetLoad(int i) const
{
    return i >= 0 && i < m_wLoads.GetSize() ? int(m_wLoads[i]) : -1;
}

void CFullBreathMap::SetBreathHR(double hr, int i)
{
    for (CBreathMap* map : {m_pWorking, m_pOriginal}) {
        if (i >= 0 && i < map->GetSize())
            map->GetSample(i)->SetMeasured(CSample::HeartRate, hr);
    }
}

int CFullBreathMap::GetEndHour(const CSample& sample)
{
    const int hour = int(sample.GetField(CSample::StartHour));
    return sample.GetField(CSample::EndMinute) < sample.GetField(CSample::StartMinute) ? (hour + 1) % 24 : hour;
}

void CFullBreathMap::InterpolateBreath(int i)
{
    if (i <= 0 || i >= m_pWorking->GetSize() - 1)
        return;
    const CSample& p = *m_pWorking->GetSample(i - 1);
    const CSample& n = *m_pWorking->GetSample(i + 1);
    CSample& s = *m_pWorking->GetSample(i);

    const double gap = (n.GetStartSeconds() - p.GetEndSeconds()) / 3;
    const double start = p.GetEndSeconds() + gap;
    const double end = start + gap;
    s.SetField(CSample::StartHour, SecondsToHours(start));
    s.SetField(CSample::StartMinute, SecondsToMinutes(start));
    s.SetField(CSample::StartSecond, SecondsToSecond(start));
    s.SetField(CSample::StartTicks, SecondsToTicks(start));
    s.SetField(CSample::EndMinute, SecondsToMinutes(end));
    s.SetField(CSample::EndSecond, SecondsToSecond(end));
    s.SetField(CSample::EndTicks, SecondsToTicks(end));

    // The volume is the mean of the two volumes, split into its bytes again: averaging each byte by
    // itself would make 255 and 256 counts into 127.5.
    const double counts = (p.GetVolumeCounts() + n.GetVolumeCounts()) / 2;
    const double high = std::floor(counts / 256);
    s.SetField(CSample::VolumeLow, counts - high * 256);
    s.SetField(CSample::VolumeHigh, high);
    // The times are set above; the frame kind stays.
    const auto mean = [&](int f) { s.SetField(f, (p.GetField(f) + n.GetField(f)) / 2); };
    for (int f : {CSample::HeartRate, CSample::O2, CSample::CO2})
        mean(f);
    for (int f = CSample::PeakExpiratoryFlow; f < CSample::FieldCount; ++f)
        mean(f);
}

void CFullBreathMap::RestoreBreath(int i)
{
    if (i < 0 || i >= m_pWorking->GetSize() || i >= m_pOriginal->GetSize())
        return;
    CSample& s = *m_pWorking->GetSample(i);
    const CSample& measured = *m_pOriginal->GetSample(i);
    for (int f = CSample::VolumeLow; f < CSample::FieldCount; ++f) {
        if (f != CSample::FrameKind)
            s.SetField(f, measured.GetField(f));
    }
}

void CFullBreathMap::CopyBreaths(const CBreathMap& from, CBreathMap& to)
{
    to.DeleteAll();
    for (int i = 0; i < from.GetSize(); ++i)
        to.AddCopy(*from.GetSample(i));
}

void CFullBreathMap::CopyWorkingToOriginal()
{
    CopyBreaths(*m_pWorking, *m_pOriginal);
}

void CFullBreathMap::CopyOriginalToWorking()
{
    CopyBreaths(*m_pOriginal, *m_pWorking);
}

void CFullBreathMap::DeleteAll()
{
    ResetRows();
    m_nBreathCounter = 0;
    m_dwComplete = 0;
    m_pWorking->DeleteAll();
    m_pOriginal->DeleteAll();
    m_wLoads.RemoveAll();
}

// ---------------------------------------------------------------------------------------- thresholds

void CFullBreathMap::RefreshThresholdRows()
{
    if (!HasThresholds())
        return;
    CBreathByBreathRows perBreath(*this);
    TakeThresholdRows();
}

void CFullBreathMap::TakeThresholdRows()
{
    // An index beyond the per-breath rows leaves its threshold row as it was.
    const auto take = [this](DWORD set, LONG index, CRecord& row) {
        if (set && index >= 0 && index < GetSize())
            row.Assign(*GetRecord(index));
    };
    take(m_dwAT, m_nATIndex, *m_pAT);
    take(m_dwRCP, m_nRCPIndex, *m_pRCP);
    take(m_dwAeT, m_nAeTIndex, *m_pAeT);
}

void CFullBreathMap::RebuildAllRows()
{
    // Per-breath rows serve the threshold rows as they are; averaged ones need the per-breath pass
    // of the threshold rows, which ends by building them.
    if (m_nInterval == 0 || !HasThresholds()) {
        Recalculate();
        TakeThresholdRows();
    } else {
        RefreshThresholdRows();
    }
}

// ---------------------------------------------------------------------------------------- ECG selection

void CFullBreathMap::EcgSelectionPositions(const CString& selection, CByteArray& positions)
{
    positions.RemoveAll();
    const int length = std::min(selection.GetLength(), EcgSelectionLength);
    for (int i = 0; i < length; ++i) {
        if (selection[i] == '1')
            positions.Add(BYTE(i));
    }
}

// ---------------------------------------------------------------------------------------- archive

void CFullBreathMap::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        Load(ar, ar.GetObjectSchema());
        AfterLoad();
        return;
    }
    ar << DWORD(m_nInterval) << m_wPressure << m_nTemperature << m_dWeight;
    // The breaths go as measured: a sample stores its value array, which interpolation leaves alone.
    ar << static_cast<const CObject*>(m_pWorking);
    ar << m_strEcgSelection;
    ar << m_dwAT << m_nATIndex << m_nHeight << m_dwConsiderPhases << m_nRebreathingPhase;
    ar << m_dwRCP << m_nRCPIndex << m_dwAeT << m_nAeTIndex;
    m_dwRemovedBreaths.Serialize(ar);
    m_rebreathingPhases.Serialize(ar);
    m_wLoads.Serialize(ar);
    // Storing changes nothing: the crash copy stores on its own thread. The document refreshes the
    // threshold rows after a save.
}

void CFullBreathMap::Load(CArchive& ar, UINT schema)
{
    if (schema < 1 || schema > SchemaCurrent)
        AfxThrowArchiveException(CArchiveException::badSchema);

    DWORD interval = 0;
    ar >> interval >> m_wPressure;
    // Every breath (0), an interval of seconds, or every phase: anything beyond is a damaged map.
    if (interval > DWORD(AVERAGE_EVERY_PHASE))
        AfxThrowArchiveException(CArchiveException::genericException);
    m_nInterval = LONG(interval);
    if (schema >= 2)
        ar >> m_nTemperature;
    else
        m_nTemperature = OldFileTemperature;
    ar >> m_dWeight;
    CObject* working = ar.ReadOwnedObject(RUNTIME_CLASS(CBreathMap));
    if (!working)
        AfxThrowArchiveException(CArchiveException::genericException);
    delete m_pWorking;
    m_pWorking = static_cast<CBreathMap*>(working);

    // Whatever the schema does not hold takes its value of a new map.
    m_dwAT = m_dwRCP = m_dwAeT = 0;
    m_nATIndex = m_nRCPIndex = m_nAeTIndex = -1;
    m_nHeight = 0;
    m_dwConsiderPhases = 1;
    m_nRebreathingPhase = -1;
    m_dwRemovedBreaths.RemoveAll();
    m_rebreathingPhases.RemoveAll();
    m_strEcgSelection = CString('0', EcgSelectionLength);

    if (schema >= 5) {
        // Readers may hold the online data; it is emptied rather than deleted under them.
        m_pChartOnLineData->DeleteAll();
        m_pChartOnLineData->m_breathRanges.RemoveAll();
        m_pChartOnLineData->m_otherRanges.RemoveAll();
    }
    if (schema >= 4) {
        ar >> m_strEcgSelection;
        ar >> m_dwAT >> m_nATIndex;
        if (schema >= 6)
            ar >> m_nHeight;
        if (schema >= 7)
            ar >> m_dwConsiderPhases;
        if (schema >= 8)
            ar >> m_nRebreathingPhase;
        if (schema >= 9)
            ar >> m_dwRCP >> m_nRCPIndex;
        if (schema >= 10)
            ar >> m_dwAeT >> m_nAeTIndex;
    }
    if (schema >= 3)
        m_dwRemovedBreaths.Serialize(ar);
    // A removed breath is one of the map's breaths, counted from 1.
    for (int k = 0; k < m_dwRemovedBreaths.GetSize(); ++k)
        if (m_dwRemovedBreaths[k] > DWORD(m_pWorking->GetSize()))
            AfxThrowArchiveException(CArchiveException::genericException);
    if (schema >= 8)
        m_rebreathingPhases.Serialize(ar);
    if (schema <= 4) {
        const CVamberApp& app = theApp();
        const double coefficients[8] = {app.m_dA_FeO2,  app.m_dB_FeO2,  app.m_dA_FeCO2,  app.m_dB_FeCO2,
                                        app.m_dA_FetO2, app.m_dB_FetO2, app.m_dA_FetCO2, app.m_dB_FetCO2};
        SetGasCorrection(coefficients);
    }
    m_wLoads.Serialize(ar);
}

void CFullBreathMap::AfterLoad()
{
    // The views label the ECG columns by the application's list; it follows the opened test, while
    // the user's setting "TombelParams" stays as it is.
    EcgSelectionPositions(m_strEcgSelection, theApp().m_baEcgSelected);
    CopyWorkingToOriginal();
    for (int k = 0; k < m_dwRemovedBreaths.GetSize(); ++k)
        InterpolateBreath(int(m_dwRemovedBreaths[k]) - 1);
    m_dwComplete = 1;
    // No rows yet: they are cut at the test's phases, which the file holds after the map.
}
