// The spirometric reference equations of NHANES III (Hankinson, Odencrantz and Fedan 1999) and of
// the Global Lung Function Initiative (GLI-2012, Quanjer et al. 2012), for the flow-volume test.

#include "predict/Predict.h"

#include "parameters/TestIds.h"

#include <cmath>

namespace {

// predicted = b0 + b1·A + b2·A² + b3·H², lower limit the same with b3l for b3.
struct NhanesEq {
    // Prediction and lower limit differ only in the height coefficient, so the distance between
    // them is (b3 - b3l)·H² and does not depend on age within a band.
    double b0, b1, b2, b3, b3l;
};

// Parameters of the flow-volume template that the NHANES III equations give, in table order.
const int NhanesParams[] = {1, 4, 7, 20, 30}; // FEV 1, FEV 6, FVC EX, PEF, FEF 25/75
// Sizes both NhanesParams and the innermost dimension of NhanesSets. A parameter added to the one
// needs its equation at the same position in every row of the other, because the search result in
// one is the index into the other.
constexpr int NhanesParamCount = 5;

// [group][0 men, 1 women][0 young, 1 adult][parameter]; young: men under 20, women under 18.
// The digits are the system's (men's adult FEV 1 b2 -0.00017, not the paper's -0.000172), except
// the African-American men's adult FEV 6 intercept, -0.0547 as Hankinson 1999 publishes it (with a
// plus sign every such prediction would be 0.109 l too high).
const NhanesEq NhanesSets[3][2][2][NhanesParamCount] = {
    { // Caucasian
        {{{-0.7453, -0.04106, 0.004477, 0.00014098, 0.00011607},
          {-0.3119, -0.18612, 0.009717, 0.00018188, 0.00015323},
          {-0.2584, -0.20415, 0.010133, 0.00018642, 0.00015695},
          {-0.5962, -0.12357, 0.013135, 0.00024962, 0.00017635},
          {-1.0863, 0.13939, 0, 0.00010345, 0.00005294}},
         {{0.5536, -0.01303, -0.00017, 0.00014098, 0.00011607},
          {0.1102, -0.00842, -0.00022, 0.00018188, 0.00015323},
          {-0.1933, 0.00064, -0.00027, 0.00018642, 0.00015695},
          {1.0523, 0.08272, -0.0013, 0.00024962, 0.00017635},
          {2.7006, -0.04995, 0, 0.00010345, 0.00005294}}},
        {{{-0.871, 0.06537, 0, 0.00011496, 0.00009283},
          {-1.1925, 0.0654, 0, 0.00014395, 0.00011827},
          {-1.2082, 0.05916, 0, 0.00014815, 0.00012198},
          {-3.6181, 0.60644, -0.01685, 0.00018623, 0.00012148},
          {-2.5284, 0.5249, -0.01531, 0.00006982, 0.00002302}},
         {{0.4333, -0.00361, -0.000194, 0.00011496, 0.00009283},
          {-0.1373, 0.01317, -0.00035, 0.00014395, 0.00011827},
          {-0.356, 0.0187, -0.00038, 0.00014815, 0.00012198},
          {0.9267, 0.06929, -0.00103, 0.00018623, 0.00012148},
          {2.367, -0.01904, -0.0002, 0.00006982, 0.00002302}}},
    },
    { // Mexican-American
        {{{-0.8218, -0.04248, 0.004291, 0.00015104, 0.0001267},
          {-0.6646, -0.1127, 0.007306, 0.0001784, 0.00015029},
          {-0.7571, -0.0952, 0.006619, 0.00017823, 0.00014947},
          {-0.9537, -0.19602, 0.014497, 0.00030243, 0.00021833},
          {-1.3592, 0.10529, 0, 0.00014473, 0.0000902}},
         {{0.6306, -0.02928, 0, 0.00015104, 0.0001267},
          {0.5757, -0.0286, 0, 0.0001784, 0.00015029},
          {0.2376, -0.00891, -0.000182, 0.00017823, 0.00014947},
          {0.087, 0.0658, -0.001195, 0.00030243, 0.00021833},
          {1.7503, -0.05018, 0, 0.00014473, 0.0000902}}},
        {{{-0.9641, 0.0649, 0, 0.00012154, 0.0000989},
          {-1.241, 0.07625, 0, 0.00014106, 0.0001148},
          {-1.2507, 0.07501, 0, 0.00014246, 0.0001157},
          {-3.2549, 0.47495, -0.013193, 0.00022203, 0.00014611},
          {-2.1825, 0.42451, -0.012415, 0.0000961, 0.00004594}},
         {{0.4529, -0.01178, -0.000113, 0.00012154, 0.0000989},
          {0.2033, 0.0002, -0.000232, 0.00014106, 0.0001148},
          {0.121, 0.00307, -0.000237, 0.00014246, 0.0001157},
          {0.2401, 0.06174, -0.001023, 0.00022203, 0.00014611},
          {1.7456, -0.01195, -0.000291, 0.0000961, 0.00004594}}},
    },
    { // African-American
        {{{-0.7048, -0.05711, 0.004316, 0.00013194, 0.00010561},
          {-0.5525, -0.14107, 0.007241, 0.00016429, 0.00013499},
          {-0.4971, -0.15497, 0.007701, 0.00016643, 0.0001367},
          {-0.2684, -0.28016, 0.018202, 0.00027333, 0.00018938},
          {-1.1627, 0.12314, 0, 0.00010461, 0.00004819}},
         {{0.3411, -0.02309, 0, 0.00013194, 0.00010561},
          {-0.0547, -0.02114, 0, 0.00016429, 0.00013499},
          {-0.1517, -0.01821, 0, 0.00016643, 0.0001367},
          {2.2257, -0.04082, 0, 0.00027333, 0.00018938},
          {2.1477, -0.04238, 0, 0.00010461, 0.00004819}}},
        {{{-0.963, 0.05799, 0, 0.00010846, 0.00008546},
          {-0.637, -0.04243, 0.003508, 0.00013497, 0.00010848},
          {-0.6166, -0.04687, 0.003602, 0.00013606, 0.00010916},
          {-1.2398, 0.16375, 0, 0.00019746, 0.0001216},
          {-2.5379, 0.43755, -0.012154, 0.00008572, 0.0000338}},
         {{0.3433, -0.01283, -0.000097, 0.00010846, 0.00008546},
          {-0.1981, 0.00047, -0.00023, 0.00013497, 0.00010848},
          {-0.3039, 0.00536, -0.000265, 0.00013606, 0.00010916},
          {1.3597, 0.03458, -0.000847, 0.00019746, 0.0001216},
          {2.0828, -0.03793, 0, 0.00008572, 0.0000338}}},
    },
};

// Hankinson's ratios in percent, the same at every age: predicted c - k·A, lower limit l - k·A.
struct RatioEq {
    // Both lines fall with the same slope k, so c - l is the distance to the lower limit at every
    // age.
    double c, l, k;
};
// Example for the FEV1/FVC of a man of 40: 88.066 - 0.2066·40 = 79.802 predicted, 78.388 - 8.264 =
// 70.124 as lower limit, 9.678 apart.
const RatioEq Fev1Fev6[2] = {{87.34, 78.372, 0.1382}, {90.107, 81.307, 0.1563}};  // men, women
const RatioEq Fev1Fvc[2] = {{88.066, 78.388, 0.2066}, {90.809, 81.015, 0.2125}};

// The LMS z-score of y; L near 0 takes the limit ln(y/M)/S.
double ZScore(double y, double L, double M, double S)
{
    // The general formula below would divide by zero at L = 0, and very close to it the
    // subtraction of 1 would lose its digits.
    if (std::fabs(L) < 1e-12)
        return std::log(y / M) / S;
    // With y/M = 0.8, L = 1 and S = 0.1 this gives (0.8 - 1) / 0.1 = -2. The caller must pass a
    // positive y, since a logarithm or a fractional power of the quotient has no real value
    // otherwise.
    return (std::pow(y / M, L) - 1.0) / (L * S);
}

} // namespace

// Common evaluation behind the Hankinson and Hanes methods. It picks one equation by group, sex,
// age band and parameter, computes prediction and lower limit from it, and passes their distance,
// scaled by SdPerLowerLimit, to Answer as the standard deviation.
double CPredict::Nhanes(NhanesGroup group, bool withRatios, const char* testId, int paramIndex, double* pSD)
{
    // Height is required even for the ratios, whose equations do not use it. Age 0 is accepted and
    // falls into the young band.
    if (!Is(testId, TID_FV) || m_age < 0 || !HasHeight())
        return None(pSD);
    const int sex = m_male ? 0 : 1;
    const double A = m_age;

    // The ratios must be handled before the search, because 6 and 16 are not in NhanesParams.
    // Without withRatios they run through the search and end as no value. The group plays no part
    // here.
    if (withRatios && (paramIndex == 6 || paramIndex == 16)) {
        const RatioEq& r = (paramIndex == 6 ? Fev1Fev6 : Fev1Fvc)[sex];
        double predicted = r.c - r.k * A;
        double lower = r.l - r.k * A;
        return Answer(predicted, (predicted - lower) * SdPerLowerLimit, pSD);
    }

    // p becomes the column of the equation in NhanesSets; reaching NhanesParamCount means that the
    // parameter has no equation.
    int p = 0;
    while (p < NhanesParamCount && NhanesParams[p] != paramIndex)
        ++p;
    if (p == NhanesParamCount)
        return None(pSD);
    // A man of 19 takes the young equations and one of 20 the adult ones; for women the change
    // comes at 18.
    const int band = m_age < (m_male ? 20 : 18) ? 0 : 1;
    // The group's enum value is used directly as the first index, so NhanesGroup must keep the
    // order of the table: Caucasian, Mexican-American, African-American.
    const NhanesEq& e = NhanesSets[group][sex][band][p];
    const double H2 = static_cast<double>(m_height) * m_height;
    // FEV 1 of a Caucasian man of 40 with height 180: 0.5536 - 0.5212 - 0.272 + 0.00014098·32400 =
    // 4.328. With b3l the height term is 3.761 instead of 4.568, which makes the lower limit
    // 3.521.
    double predicted = e.b0 + e.b1 * A + e.b2 * A * A + e.b3 * H2;
    double lower = e.b0 + e.b1 * A + e.b2 * A * A + e.b3l * H2;
    return Answer(predicted, (predicted - lower) * SdPerLowerLimit, pSD);
}

// The z-score pointer is unnamed because these equations do not supply one; whatever the caller
// stored there stays.
double CPredict::Hankinson(const char* testId, int paramIndex, double* pSD, double*)
{
    return Nhanes(NhanesCaucasian, true, testId, paramIndex, pSD);
}

// Same equations as Hankinson, but without the two ratios, so parameters 6 and 16 get no value.
double CPredict::Hanes(const char* testId, int paramIndex, double* pSD, double*)
{
    return Nhanes(NhanesCaucasian, false, testId, paramIndex, pSD);
}

double CPredict::HanesMexicanAmerican(const char* testId, int paramIndex, double* pSD, double*)
{
    return Nhanes(NhanesMexicanAmerican, false, testId, paramIndex, pSD);
}

double CPredict::HanesAfricanAmerican(const char* testId, int paramIndex, double* pSD, double*)
{
    return Nhanes(NhanesAfricanAmerican, false, testId, paramIndex, pSD);
}

// Takes nine tenths of the Caucasian prediction, for example 3.895 for 4.328. The deviation stays
// as Hanes stored it.
double CPredict::HanesOther(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    double v = Hanes(testId, paramIndex, pSD, pSR);
    // NoValue is tested first because scaling it would give a number that callers no longer
    // recognise as missing.
    return v == NoValue ? NoValue : 0.9 * v;
}

// Evaluates the LMS model: the median M is the prediction, and S and L serve only to turn
// m_measured into the z-score in pSR. Both pointers may be null. The early returns do not write
// pSR, so the caller must preset it.
double CPredict::Gli(GliGroup group, const char* testId, int paramIndex, double* pSD, double* pSR)
{
    if (pSD)
        *pSD = NoValue; // the model has no single SD
    if (!Is(testId, TID_FV) || !AgeIn(3, 95) || !HasHeight())
        return NoValue;
    CGli2012Tables::Set set;
    // Translates the template's parameter index into a coefficient table; FEV 6 (4) and PEF (20),
    // which the NHANES equations cover, end in the default.
    switch (paramIndex) {
    case 1: set = CGli2012Tables::FEV1; break;
    case 7: set = CGli2012Tables::FVC; break;
    case 16: set = CGli2012Tables::FEV1FVC; break;
    case 23: set = CGli2012Tables::FEF75; break;
    case 30: set = CGli2012Tables::FEF2575; break;
    default: return NoValue;
    }
    // These two flows stop at age 90, earlier than the limit checked above for the other sets.
    if ((set == CGli2012Tables::FEF75 || set == CGli2012Tables::FEF2575) && m_age > 90)
        return NoValue;
    const bool male = m_male != 0;
    const CGli2012Tables& tables = GliTables();
    if (!tables.IsUsable(male, set))
        return NoValue;

    const CGli2012Tables::Coefficients& c = tables.GetCoefficients(male, set);
    // The spline supplies age-dependent corrections to M, S and L, which are added to the
    // regression terms below.
    const CGli2012Tables::Spline spline = tables.Find(male, set, static_cast<double>(m_age));
    const double lnH = std::log(static_cast<double>(m_height));
    const double lnA = std::log(static_cast<double>(m_age));
    // Caucasian is the reference group, so its group terms stay zero.
    double groupM = 0.0;
    double groupS = 0.0;
    // M has three general coefficients before the group ones and S has two, hence the different
    // offsets: enum value 1 reads M[3] and S[2].
    if (group != GliCaucasian) {
        groupM = c.M[2 + group];
        groupS = c.S[1 + group];
    }
    // The sum is a logarithm, so a group term acts as a factor: -0.1 multiplies the median by
    // about 0.905.
    const double M = std::exp(c.M[0] + c.M[1] * lnH + c.M[2] * lnA + groupM + spline.M);
    const double S = std::exp(c.S[0] + c.S[1] * lnA + groupS + spline.S);
    // L is not exponentiated and has no group term. It can therefore reach zero or go negative,
    // which ZScore allows for.
    const double L = c.L[0] + c.L[1] * lnA + spline.L;

    const bool ratio = set == CGli2012Tables::FEV1FVC;
    // A measured ratio of 80 is compared as 0.8, other parameters as they are. NoValue is kept out
    // of the division so that it stays recognisable.
    if (pSR) {
        // The ratio is measured in percent, modelled as a fraction.
        const double y = ratio && m_measured != NoValue ? m_measured / 100.0 : m_measured;
        *pSR = y > 0.0 ? ZScore(y, L, M, S) : NoValue;
    }
    // Back to the percent of the measured ratio: a median of 0.8 is returned as 80.
    return ratio ? 100.0 * M : M;
}

double CPredict::GLI2012(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    return Gli(GliCaucasian, testId, paramIndex, pSD, pSR);
}

// This group and the ones below share the Caucasian regression and splines and differ only in the
// terms added to M and S.
double CPredict::GLI2012Afr(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    return Gli(GliAfrAm, testId, paramIndex, pSD, pSR);
}

double CPredict::GLI2012NEAsia(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    return Gli(GliNEAsia, testId, paramIndex, pSD, pSR);
}

double CPredict::GLI2012SEAsia(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    return Gli(GliSEAsia, testId, paramIndex, pSD, pSR);
}

// Uses group coefficients from the tables, unlike HanesOther, which scales the Caucasian result.
double CPredict::GLI2012Other(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    return Gli(GliOther, testId, paramIndex, pSD, pSR);
}
