#include "predict/PredictParamBV.h"

#include "parameters/Param.h"
#include "parameters/TestIds.h"

namespace {

struct Equal {
    const CString& toTest;
    int toIndex;
    const CString& fromTest;
    int fromIndex;
    bool onlyIfAbsent;
};

// Destination ← source, in this order: later copies read what earlier ones wrote (FV VC MAX takes
// FV VC after FV VC took Spiro VC). A body-box lung volume of its own is kept; the diffusion
// test's stands in only for a missing one.
const Equal EqualParams[] = {
    {TID_DIFSB, 0, TID_SPIRO, 0, false},  // VC IN ← VC
    {TID_FV, 10, TID_SPIRO, 0, false},    // VC ← VC
    {TID_FV, 52, TID_SPIRO, 0, false},    // VC IN ← VC
    {TID_FV, 18, TID_SPIRO, 8, false},    // FEV 1 % VC
    {TID_FV, 13, TID_SPIRO, 4, false},    // TV
    {TID_FV, 11, TID_FV, 10, false},      // VC MAX ← VC
    {TID_FV, 19, TID_FV, 18, false},      // FEV 1 % VC MAX ← FEV 1 % VC
    {TID_FV, 48, TID_SPIRO, 1, false},    // IC
    {TID_FV, 12, TID_SPIRO, 2, false},    // ERV
    {TID_MVV, 0, TID_SPIRO, 5, false},    // MV
    {TID_SPIRO, 7, TID_FV, 1, false},     // FEV 1
    {TID_BODY, 8, TID_SPIRO, 0, false},   // VC
    {TID_BODY, 9, TID_SPIRO, 1, false},   // IC
    {TID_BODY, 10, TID_SPIRO, 2, false},  // ERV
    {TID_BODY, 7, TID_DIFSB, 4, true},    // TLC
    {TID_BODY, 11, TID_DIFSB, 2, true},   // RV
    {TID_BODY, 12, TID_DIFSB, 3, true},   // ITGV ← FRC
    {TID_BODY, 13, TID_DIFSB, 5, true},   // RV % TLC
    {TID_BODY, 14, TID_DIFSB, 6, true},   // ITGV % TLC ← FRC % TLC
    {TID_FRC, 6, TID_SPIRO, 0, false},    // VC IN ← VC
};

} // namespace

CPredictParamBV::CPredictParamBV() = default;

CPredictParamBV::~CPredictParamBV() = default;

void CPredictParamBV::CopyEqual()
{
    for (const Equal& e : EqualParams)
        if (!e.onlyIfAbsent || (ValidRef(e.toTest, e.toIndex) && !Has(e.toTest, e.toIndex)))
            Copy(e.toTest, e.toIndex, e.fromTest, e.fromIndex);
}

void CPredictParamBV::CalculateTestParams()
{
    CalculateDifSB();
    CalculateBP();
    CalculateFRC();
    CalculateBody();
}

void CPredictParamBV::Set(const char* testId, int i, double v, bool onlyIfUnset)
{
    if (CParam::IsAbsent(v) || !ValidRef(testId, i) || (onlyIfUnset && Has(testId, i)))
        return;
    At(testId, i) = v;
}

double CPredictParamBV::Percent(const char* testId, int part, int whole, bool partNotAbove) const
{
    if (!Has(testId, part) || !Has(testId, whole))
        return CParam::Absent();
    const double p = GetAt(testId, part);
    const double w = GetAt(testId, whole);
    if (w <= 0.0 || (partNotAbove && p > w))
        return CParam::Absent();
    return 100.0 * p / w;
}

void CPredictParamBV::LungVolumeRatios(const char* testId, int tlc, int frc, int rv, int rvPercent, int frcPercent)
{
    Set(testId, rvPercent, Percent(testId, rv, tlc, true), true);
    // An FRC below RV is not a lung volume to take a ratio of.
    if (!Has(testId, rv) || (Has(testId, frc) && GetAt(testId, frc) >= GetAt(testId, rv)))
        Set(testId, frcPercent, Percent(testId, frc, tlc, true), true);
}

void CPredictParamBV::CalculateDifSB()
{
    LungVolumeRatios(TID_DIFSB, 4, 3, 2, 5, 6);
}

void CPredictParamBV::CalculateFRC()
{
    LungVolumeRatios(TID_FRC, 0, 1, 2, 4, 3);
}

void CPredictParamBV::CalculateBP()
{
    // P 0.1/(TV/TI) and MV/P 0.1.
    if (Has(TID_BP, 7) && Has(TID_BP, 6) && GetAt(TID_BP, 6) != 0.0)
        Set(TID_BP, 9, GetAt(TID_BP, 7) / GetAt(TID_BP, 6), true);
    if (Has(TID_BP, 2) && Has(TID_BP, 7) && GetAt(TID_BP, 7) != 0.0)
        Set(TID_BP, 10, GetAt(TID_BP, 2) / GetAt(TID_BP, 7), true);
}

void CPredictParamBV::CalculateBody()
{
    // SR tot = R tot · ITGV, SG tot = 1 / SR tot.
    if (Has(TID_BODY, 0) && Has(TID_BODY, 12))
        Set(TID_BODY, 5, GetAt(TID_BODY, 0) * GetAt(TID_BODY, 12), false);
    if (Has(TID_BODY, 5) && GetAt(TID_BODY, 5) != 0.0)
        Set(TID_BODY, 6, 1.0 / GetAt(TID_BODY, 5), false);
}

void CPredictParamBV::CalculateFV()
{
    Set(TID_FV, 24, Percent(TID_FV, 22, 7, false), false); // MEF 50 % FVC EX
    Set(TID_FV, 16, Percent(TID_FV, 1, 7, true), true);    // FEV 1 % FVC EX
    Set(TID_FV, 17, Percent(TID_FV, 1, 9, false), true);   // FEV 1 % FVC IN
    Set(TID_FV, 25, Percent(TID_FV, 21, 10, false), true); // MEF 75 % VC
    Set(TID_FV, 26, Percent(TID_FV, 22, 10, false), true); // MEF 50 % VC
    Set(TID_FV, 27, Percent(TID_FV, 23, 10, false), true); // MEF 25 % VC
}

void CPredictParamBV::CalculateSpiro()
{
    Set(TID_SPIRO, 8, Percent(TID_SPIRO, 7, 0, true), true); // FEV 1 % VC
}
