#include "predict/PredictTorviParams.h"

#include "utilities/BodySurface.h"

#include "parameters/Param.h"

#include <algorithm>

CPredictTorviParams::~CPredictTorviParams()
{
    RemoveEntries();
}

void CPredictTorviParams::SetData(int age, short height, double weight, int female, double V, int bicycle,
                                  int vo2Wanted)
{
    m_nAge = age;
    m_nHeight = height;
    m_dWeight = weight;
    m_bFemale = female;
    m_dV = V;
    m_bBicycle = bicycle;
    m_bVo2Wanted = vo2Wanted;
}

void CPredictTorviParams::RemoveEntries()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

double CPredictTorviParams::FindValue(const CString& name) const
{
    double value = -1e-100;
    for (int i = 0; i < GetSize(); ++i)
        if (Get(i)->GetPredictName() == name && !CParam::IsAbsent(Get(i)->GetPredictValue()))
            value = Get(i)->GetPredictValue();
    return value;
}

void CPredictTorviParams::Add(const char* name, double value, double low, double high)
{
    CObArray::Add(new CPredictTorviParam(name, value, low, high));
}

double CPredictTorviParams::Vo2Base() const
{
    // ml/min.
    const double a = m_nAge;
    const double h = m_nHeight;
    if (m_bBicycle)
        return m_bFemale ? (14.81 - 0.11 * a) * h : (50.72 - 0.372 * a) * ((h - 67) * 0.79);
    return m_bFemale ? (44.37 - 0.413 * a) * ((h - 68.2) * 0.79) : (56.36 - 0.413 * a) * ((h - 60.7) * 0.79);
}

void CPredictTorviParams::Init()
{
    RemoveEntries();
    const double absent = CParam::Absent();
    const bool hasV = !CParam::IsAbsent(m_dV);
    const double a = m_nAge;

    // VO2: the limits come from the larger of the base value and what the ventilation reference
    // allows, but always enclose the base value.
    const double p = Vo2Base();
    const double m = hasV ? std::max(p, 750.0 * m_dV) : p;
    double low = m_bBicycle ? 0.84 * m : m - 8.2 * m_dWeight;
    double high = m_bBicycle ? 1.16 * m : m + 8.2 * m_dWeight;
    low = std::min(low, p);
    high = std::max(high, p);
    if (m_bVo2Wanted)
        Add("VO2", p / 1000.0, low / 1000.0, high / 1000.0);
    else
        Add("VO2", absent, absent, absent);

    const double ve = 30.0 * m_dV;
    if (hasV)
        Add("VE", ve, 0.8 * ve, 1.2 * ve);
    else
        Add("VE", absent, absent, absent);

    const double hr = 170.0 - (a - 35.0) * 0.86;
    Add("HR", hr, 0.9 * hr, 1.1 * hr);

    if (hasV && ve != 0.0) {
        const double br = (ve - 20.0) / ve * 100.0;
        Add("BR", br, 0.8 * br, 1.2 * br);
    } else {
        Add("BR", absent, absent, absent);
    }

    // The indices are per m2 of body surface: the output and the stroke volume are the indices
    // times the patient's surface (the square of the height in m is no surface).
    const double ci = 0.023 * a + 4.874;
    const double svi = 71.0 - 0.26 * a;
    const double surface = DuBoisSurface(m_nHeight, m_dWeight);
    Add("CI", ci, ci, ci);
    Add("SVI", svi, svi, svi);
    Add("CO", surface * ci, surface * ci, surface * ci);
    Add("SV", surface * svi, surface * svi, surface * svi);
}
