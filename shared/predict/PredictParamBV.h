// CPredictParamBV: the predicted values for the tests of the spirometry program. After the lookups
// it copies values between parameters that mean the same in different tests (FV VC is Spiro VC)
// and derives the ratios and products that the equations do not give.
#pragma once

#include "predict/PredictParam.h"

class CPredictParamBV : public CPredictParam {
public:
    CPredictParamBV();
    ~CPredictParamBV() override;

    // FV ratios to FVC EX, FVC IN and VC; not part of CalculateTestParams.
    void CalculateFV();
    // Spiro FEV 1 % VC; not part of CalculateTestParams.
    void CalculateSpiro();

protected:
    void CalculateTestParams() override;
    void CopyEqual() override;

    void CalculateDifSB();
    void CalculateBP();
    void CalculateFRC();
    void CalculateBody();

private:
    // Writes v at the reference when it is valid (and, with onlyIfUnset, has no value yet).
    void Set(const char* testId, int i, double v, bool onlyIfUnset);
    // 100·part/whole when both are present, whole > 0 and, with partNotAbove, part ≤ whole;
    // absent otherwise.
    double Percent(const char* testId, int part, int whole, bool partNotAbove) const;
    // RV % TLC and FRC % TLC of a test with TLC, FRC and RV at the given indexes.
    void LungVolumeRatios(const char* testId, int tlc, int frc, int rv, int rvPercent, int frcPercent);
};
