// An engine the tests can build and whose authors they can call one by one.
#pragma once

#include "predict/Predict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Derives from the engine and republishes its author functions through using declarations, so a
// test can write &TestPredict::ECCS and run that author directly, past the author list. Call runs
// such a member pointer on this object, which gives the expected value for a LookUp on the same
// subject. ExpectValue compares a result with a number known beforehand.
class TestPredict : public CPredict {
public:
    TestPredict() = default;
    TestPredict(int age, int height, double weight, int male, UINT precision = 2)
        : CPredict(age, height, weight, male, precision)
    {
    }

    using CPredict::BlackHyatt;
    using CPredict::Billiet;
    using CPredict::Cherniack;
    using CPredict::Cotes;
    using CPredict::Crapo;
    using CPredict::ECCS;
    using CPredict::ECCSOther;
    using CPredict::Forche;
    using CPredict::GLI2012;
    using CPredict::GLI2012Afr;
    using CPredict::GLI2012NEAsia;
    using CPredict::GLI2012Other;
    using CPredict::GLI2012SEAsia;
    using CPredict::Hanes;
    using CPredict::HanesAfricanAmerican;
    using CPredict::HanesMexicanAmerican;
    using CPredict::HanesOther;
    using CPredict::Hankinson;
    using CPredict::HSE;
    using CPredict::IGChPWawa;
    using CPredict::IMiDRabka;
    using CPredict::KellerHerzog;
    using CPredict::Knudson;
    using CPredict::Kuster;
    using CPredict::Macfie;
    using CPredict::Morris;
    using CPredict::Polgar;
    using CPredict::Self;
    using CPredict::Ulmer;
    using CPredict::Zapletal;

    double Call(CPredictAuthor::Function f, const char* testId, int param, double* pSD = nullptr, double* pSR = nullptr)
    {
        return (this->*f)(testId, param, pSD, pSR);
    }
};

// Values worked out by hand to 12 significant digits.
inline void ExpectValue(double expected, double actual, const std::string& what)
{
    // NoValue is a marker and must match exactly. For numbers the tolerance is relative above 1
    // and absolute below it: 4e-9 for an expected 4.0, but 1e-9 for 0.5.
    if (expected == CPredict::NoValue)
        EXPECT_EQ(actual, CPredict::NoValue) << what;
    else
        EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}
