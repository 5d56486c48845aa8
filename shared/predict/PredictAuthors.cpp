// The reference equations of the individual authors (all but NHANES III and GLI-2012).
// A is the age in whole years, H the height in cm (after the author's clamping), W the weight in kg.
// Values an author derives from others (ratios, sums, differences, products, reciprocals) are
// computed from components rounded to the engine's precision, as the printed tables were.

#include "predict/Predict.h"

#include "parameters/TestIds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// An equation without a standard deviation.
constexpr double NoSD = CPredict::NoValue;

// h·H + a·A + c, with its SD.
struct Linear {
    // Initialisers follow this order: height coefficient, age coefficient, constant, SD. The adult
    // male ECCS row for "FV" 7 at 180 cm and 40 years gives 0.0576·180 - 0.026·40 - 4.34 = 4.988,
    // with an SD of 0.61.
    double h, a, c, sd;
    double operator()(double H, double A) const { return h * H + a * A + c; }
};

// A row holds the address of the test id, not a copy, and the id is read only during a lookup.
// Building the tables therefore does not depend on the ids having been constructed first.
struct LinearRow {
    const CString* test;
    int param;
    Linear men, women;
};

// Works for any row type with members test and param; the table size is deduced from the array.
// The scan stops at the first match, so a repeated test and index further down would never be
// reached. The pointer returned refers to the static table and stays valid.
template <typename Row, std::size_t N>
const Row* FindRow(const Row (&rows)[N], const char* testId, int param)
{
    for (const Row& row : rows)
        if (row.param == param && testId && *row.test == testId)
            return &row;
    // A null test id ends here too, as does the index -1 that FrcToDifSB gives for an unknown
    // parameter, because no table has a row for it.
    return nullptr;
}

// The "FRC" test holds lung volumes of "DifSB" under other indexes; -1 for the others.
int FrcToDifSB(int frcParam)
{
    // The two tests number the volumes in opposite directions, so the mapping must be spelled out:
    // TLC, FRC, RV are 0, 1, 2 here and 4, 3, 2 in "DifSB". The ratios are crossed as well, 3 to 6
    // and 4 to 5.
    switch (frcParam) {
    case 0: return 4; // TLC
    case 1: return 3; // FRC
    case 2: return 2; // RV
    case 3: return 6; // FRC % TLC
    case 4: return 5; // RV % TLC
    default: return -1;
    }
}

// Lookups of "FRC" parameters are answered with the "DifSB" equations.
void FrcAsDifSB(const char*& testId, int& paramIndex)
{
    // Both arguments are rewritten in place, so a caller must do this before it searches a table
    // or compares the test id. Afterwards the caller sees only "DifSB", and an unmapped index has
    // become -1, which falls through to no answer.
    if (testId && TID_FRC == testId) {
        testId = TID_DIFSB;
        paramIndex = FrcToDifSB(paramIndex);
    }
}

// R tot, R ex, R in and R peak of "Body" share one equation.
int BodyResistance(const char* testId, int param)
{
    // The condition covers the whole && chain: a null id, another test or an index outside 1 to 3
    // returns param unchanged. Authors apply it before their table search, so a table needs a row
    // for index 0 only.
    return testId && TID_BODY == testId && param >= 1 && param <= 3 ? 0 : param;
}

// Volume of the anatomical dead space subtracted from TLC to give VA, per cm² of height, in ml.
constexpr double DeadSpacePerH2 = 0.00528052805281;

// ERS/ECSC 1993, adults.
const LinearRow EccsRows[] = {
    {&TID_FV, 1, {0.043, -0.029, -2.49, 0.51}, {0.0395, -0.025, -2.60, 0.38}},
    {&TID_FV, 7, {0.0576, -0.026, -4.34, 0.61}, {0.0443, -0.026, -2.89, 0.43}},
    {&TID_FV, 9, {0.0576, -0.026, -4.34, 0.61}, {0.0443, -0.026, -2.89, 0.43}},
    {&TID_FV, 20, {0.0614, -0.043, 0.15, 1.21}, {0.055, -0.030, -1.11, 0.90}},
    {&TID_FV, 21, {0.0546, -0.029, -0.47, 1.71}, {0.0322, -0.025, 1.60, 1.35}},
    {&TID_FV, 22, {0.0379, -0.031, -0.35, 1.32}, {0.0245, -0.025, 1.16, 1.10}},
    {&TID_FV, 23, {0.0261, -0.026, -1.34, 0.78}, {0.0105, -0.025, 1.11, 0.69}},
    {&TID_FV, 30, {0.0194, -0.043, 2.70, 1.04}, {0.0125, -0.034, 2.92, 0.85}},
    {&TID_SPIRO, 0, {0.061, -0.028, -4.65, 0.56}, {0.0466, -0.024, -3.28, 0.43}},
    {&TID_SPIRO, 8, {0, -0.18, 87.21, 7.17}, {0, -0.19, 89.1, 6.51}},
    {&TID_DIFSB, 2, {0.0131, 0.022, -1.23, 0.41}, {0.0181, 0.016, -2.00, 0.35}},
    {&TID_DIFSB, 3, {0.0234, 0.009, -1.09, 0.60}, {0.0224, 0.001, -1.00, 0.50}},
    {&TID_DIFSB, 7, {0.1111, -0.066, -6.03, 1.41}, {0.0818, -0.049, -2.74, 1.17}},
    {&TID_DIFSB, 8, {0.1111, -0.066, -6.03, 1.41}, {0.0818, -0.049, -2.74, 1.17}},
    {&TID_DIFSB, 9, {0, -0.011, 2.433, 0.27}, {0, -0.014, 2.246, 0.49}},
};

// Zapletal: y = 10^(a·log10 H + b).
struct Power {
    // The power law works on the decimal logarithm of the height. For "FV" 1, a boy of 150 cm
    // gives 2.87294·2.17609 - 5.86521 = 0.3866, and 10^0.3866 is about 2.44.
    double a, b, sd;
};
// Members test and param carry the same names as in LinearRow, which is what lets FindRow search
// this table too.
struct PowerRow {
    const CString* test;
    int param;
    Power men, women;
};
// Where an equation does not depend on sex, both columns hold the same numbers, since the lookup
// picks one of them in every case. Parameters missing here are derived or answered by constants in
// Zapletal itself.
const PowerRow ZapletalRows[] = {
    {&TID_BODY, 0, {-2.6584, 5.2256361, 0.00902}, {-2.6584, 5.2256361, 0.00902}},
    {&TID_BODY, 4, {2.64981, -5.229803, -0.00895}, {2.64981, -5.229803, -0.00895}},
    {&TID_FV, 1, {2.87294, -5.86521, -0.038}, {2.74136, -5.60565, -0.0483}},
    {&TID_FV, 20, {2.34275, -4.37221, NoSD}, {2.34275, -4.37221, NoSD}},
    {&TID_FV, 21, {2.15414, -4.01648, NoSD}, {2.15414, -4.01648, NoSD}},
    {&TID_FV, 22, {2.17719, -4.21684, -0.0689}, {2.17719, -4.21684, -0.0689}},
    {&TID_FV, 23, {2.21169, -4.58082, NoSD}, {2.21169, -4.58082, NoSD}},
    {&TID_SPIRO, 0, {2.77991, -5.57684, -0.0294}, {2.6361, -5.29701, -0.0415}},
    {&TID_SPIRO, 1, {2.50211, -5.14867, NoSD}, {2.55347, -5.28904, NoSD}},
    {&TID_SPIRO, 5, {1.6815, -2.6965, NoSD}, {1.6815, -2.6965, NoSD}},
    {&TID_MVV, 1, {3.0382, -4.9178, NoSD}, {3.0382, -4.9178, NoSD}},
    {&TID_DIFSB, 2, {2.13147, -4.67652, -0.083}, {2.13147, -4.67652, -0.083}},
    {&TID_DIFSB, 3, {2.6523, -5.49154, -0.0381}, {2.61492, -5.43141, -0.0538}},
    {&TID_DIFSB, 4, {2.56982, -5.00187, -0.0276}, {2.57552, -5.03779, -0.0361}},
    {&TID_COMPL, 0, {2.9073, -4.3074, NoSD}, {2.9073, -4.3074, NoSD}},
    {&TID_COMPL, 8, {2.0817, -2.3699, NoSD}, {2.0817, -2.3699, NoSD}},
};
// Zapletal's compliances come out in other units.
constexpr double ZapletalComplianceScale = 0.0101635;

// Knudson 1983, flow-volume, 8 to 25 years (young) and 26 to 90 (adult).
const LinearRow KnudsonYoung[] = {
    {&TID_FV, 0, {0.030, 0.043, -3.054, 0.87}, {0.019, 0.061, -1.738, 0.63}},
    {&TID_FV, 1, {0.0519, 0.0636, -6.1181, 0.90}, {0.056, 0.0694, -3.7622, 0.87}},
    {&TID_FV, 3, {0.052, 0.066, -5.531, 1.40}, {0.033, 0.086, -3.417, 0.98}},
    {&TID_FV, 7, {0.050, 0.078, -5.508, 1.43}, {0.033, 0.092, -3.469, 1.00}},
    {&TID_FV, 20, {0.078, 0.166, -8.06, 2.77}, {0.049, 0.157, -3.916, 1.89}},
    {&TID_FV, 21, {0.070, 0.147, -7.054, 2.51}, {0.044, 0.144, -3.365, 1.77}},
    {&TID_FV, 22, {0.051, 0.081, -4.975, 1.72}, {0.034, 0.120, -2.531, 1.47}},
    {&TID_FV, 23, {0.032, 0, -2.455, 1.04}, {0, 0.139, 0.692, 0.99}},
};
// Covers the same parameters as KnudsonYoung. A row present in only one of the two tables would
// make that parameter appear or vanish between the ages of 25 and 26.
const LinearRow KnudsonAdult[] = {
    {&TID_FV, 0, {0.037, -0.017, -2.746, 0.69}, {0.019, 0.014, -0.406, 0.63}},
    {&TID_FV, 1, {0.0665, -0.0292, -6.5147, 0.92}, {0.033, -0.023, -1.433, 0.68}},
    {&TID_FV, 3, {0.063, -0.031, -5.021, 1.05}, {0.035, -0.023, -1.633, 0.75}},
    {&TID_FV, 7, {0.0844, -0.0298, -8.782, 0.64}, {0.0444, -0.0169, -3.195, 0.48}},
    {&TID_FV, 20, {0.094, -0.035, -5.993, 2.36}, {0.049, -0.025, -0.735, 1.73}},
    {&TID_FV, 21, {0.088, -0.035, -5.618, 2.28}, {0.043, -0.025, -0.132, 1.65}},
    {&TID_FV, 22, {0.069, -0.015, -5.400, 1.57}, {0.035, -0.013, -0.444, 1.28}},
    {&TID_FV, 23, {0.044, -0.012, -4.143, 1.12}, {0.044, -0.014, -3.042, 0.97}},
};
// FEV 1 % VC has one equation per sex for the whole range from 8 to 90 years, so it stays out of
// the two age tables. A man of 180 cm and 40 years gets 103.64 - 15.66 - 5.6 = 82.38.
const Linear KnudsonFev1VcMen = {-0.087, -0.14, 103.64, 7.632};
const Linear KnudsonFev1VcWomen = {-0.111, -0.109, 107.38, 8.292};

// Crapo, H clamped to 90..200 cm; DCO SB scaled from ml/min/mmHg to mmol/min/kPa.
const LinearRow CrapoRows[] = {
    {&TID_FV, 1, {0.0414, -0.0244, -2.19, NoSD}, {0.0342, -0.0255, -1.578, NoSD}},
    {&TID_FV, 7, {0.060, -0.0214, -4.65, NoSD}, {0.0491, -0.0216, -3.59, NoSD}},
    {&TID_DIFSB, 2, {0.01949, 0.0246, -2.683, NoSD}, {0.00988, 0.0216, -0.947, NoSD}},
    {&TID_DIFSB, 4, {0.07948, 0.0032, -7.333, NoSD}, {0.05901, 0, -4.537, NoSD}},
    {&TID_DIFSB, 7, {0.4159, -0.219, -26.34, NoSD}, {0.25598, -0.144, -8.36, NoSD}},
};
// Applied to the "DifSB" 7 row alone. A man of 175 cm and 40 years gets 37.68 from the row and
// 12.62 after scaling.
constexpr double CrapoDcoScale = 0.334896182184;

// HSE: exp(k·ln H + a2·A² + a1·A + a0), lower limit with l2, l1, l0.
struct HseEq {
    // The height exponent k is shared by the predicted value and its lower limit; l2, l1 and l0
    // take the places of a2, a1 and a0. The SD is not stored but derived from the distance between
    // the two results.
    double k, a2, a1, a0, l2, l1, l0;
};
// The young equations serve men up to and including 25 years. Women have a single set for all
// ages, and the ratio has one equation per sex.
const HseEq HseMenYoungFev1 = {2.10839, -0.00221, 0.09569, -10.41186, -0.00231, 0.1032, -10.7582};
const HseEq HseMenYoungFvc = {2.32222, -0.00216, 0.09895, -11.45146, -0.00217, 0.09795, -11.6323};
const HseEq HseMenFev1 = {2.10839, -0.00011, 0.00183, -9.37674, -0.00021, 0.00933, -9.72308};
const HseEq HseMenFvc = {2.32222, -0.00011, 0.00434, -10.36706, -0.00012, 0.00334, -10.5479};
const HseEq HseMenRatio = {-0.21653, 0.00002, -0.00394, 1.03981, -0.00005, 0.00101, 0.82621};
const HseEq HseWomenFev1 = {1.90019, -0.00015, 0.00422, -8.49717, -0.00018, 0.00495, -8.68467};
const HseEq HseWomenFvc = {2.14118, -0.00017, 0.00837, -9.66999, -0.00018, 0.00772, -9.84941};
const HseEq HseWomenRatio = {-0.23815, 0.00002, -0.00415, 1.15822, -0.00001, -0.00196, 1.00699};

// Kuster: exp(k·ln H + a·A - q·A² + c), lower limit with a2 for a and c2 for c.
struct KusterEq {
    // The coefficient q is stored with its sign reversed and subtracted, so a negative q in the
    // table raises the result with age. The lower limit shares k and q with the predicted value.
    double k, a, q, c, a2, c2;
};
// There is no test id in the row because this author answers for "FV" only. FindRow cannot be used
// on it for that reason, and Kuster searches the table itself.
struct KusterRow {
    int param;
    KusterEq men, women;
};
const KusterRow KusterRows[] = {
    {1, {2.014, 0.00281, 0.000105, -8.957, 0.00102, -9.111}, {1.865, 0.0057, 0.00015, -8.397, 0.00357, -8.521}},
    {7, {2.28, 0.00676, 0.000124, -10.258, 0.00532, -10.437}, {2.013, 0.00847, 0.000155, -9.069, 0.00616, -9.213}},
    {16, {-0.341, -0.00441, -0.000026, 6.291, -0.00529, 6.18}, {-0.219, -0.00249, -0.000004, 5.637, -0.00313, 5.524}},
    {20, {1.17, 0.00706, 0.00011, -3.76, 0.00493, -3.992}, {1.316, 0.00926, 0.000143, -4.794, 0.00767, -5.032}},
    {21, {0.812, 0.00977, 0.000132, -2.227, 0.00661, -2.524}, {0.867, 0.00963, 0.00014, -2.716, 0.00698, -2.977}},
    {22, {0.911, 0.00249, 0.000109, -3.055, -0.00289, -3.338}, {0.674, 0.00895, 0.00018, -2.131, 0.0033, -2.374}},
    {23, {1.009, -0.01645, 0.00002, -3.97, -0.02485, -4.262}, {1.145, -0.0112, 0.000096, -4.861, -0.02002, -5.14}},
};

// Polgar: FEV 1 in litres by height in whole cm from 90 to 200.
const double PolgarFev1[111] = {
    0.62, 0.64, 0.66, 0.68, 0.70, 0.72, 0.75, 0.77, 0.79, 0.81, // 90
    0.84, 0.86, 0.88, 0.91, 0.93, 0.96, 0.98, 1.01, 1.04, 1.06, // 100
    1.09, 1.12, 1.15, 1.18, 1.21, 1.24, 1.27, 1.30, 1.33, 1.36, // 110
    1.39, 1.43, 1.46, 1.49, 1.53, 1.56, 1.60, 1.63, 1.67, 1.71, // 120
    1.74, 1.78, 1.82, 1.86, 1.90, 1.94, 1.98, 2.02, 2.06, 2.10, // 130
    2.14, 2.19, 2.23, 2.28, 2.32, 2.37, 2.41, 2.46, 2.51, 2.55, // 140
    2.60, 2.65, 2.70, 2.75, 2.80, 2.85, 2.90, 2.96, 3.01, 3.06, // 150
    3.12, 3.17, 3.23, 3.28, 3.34, 3.40, 3.46, 3.51, 3.57, 3.63, // 160
    3.69, 3.75, 3.82, 3.88, 3.94, 4.01, 4.07, 4.14, 4.20, 4.27, // 170
    4.33, 4.40, 4.47, 4.54, 4.61, 4.68, 4.75, 4.82, 4.90, 4.97, // 180
    5.04, 5.12, 5.19, 5.27, 5.35, 5.42, 5.50, 5.58, 5.66, 5.74, // 190
    5.82,                                                       // 200
};

// Institute of Tuberculosis in Rabka: exponential in H, power of H, or linear in H.
enum RabkaForm { ExpH, ExpLnH, LinearH };
// The form decides how a and c are read: exp(a·H + c), exp(a·ln H + c) or a·H + c. A LinearH
// equation with a = 0 is simply the constant c.
struct RabkaEq {
    RabkaForm form;
    double a, c, sd;
};
struct RabkaRow {
    const CString* test;
    int param;
    RabkaEq men, women;
};
const RabkaRow RabkaRows[] = {
    {&TID_FV, 1, {ExpH, 0.019176, -2.06229, NoSD}, {ExpH, 0.018762, -2.01222, NoSD}},
    {&TID_FV, 7, {ExpH, 0.021041, -2.20314, NoSD}, {ExpH, 0.020136, -2.09571, NoSD}},
    {&TID_FV, 16, {LinearH, -0.145446, 108.49, 7.025}, {LinearH, -0.096789, 102.86, 7.189}},
    {&TID_FV, 20, {ExpLnH, 2.96552, -13.2495, NoSD}, {ExpLnH, 2.64837, -11.6469, NoSD}},
    {&TID_FV, 21, {ExpLnH, 2.69812, -12.0064, NoSD}, {ExpLnH, 2.46751, -10.8283, NoSD}},
    {&TID_FV, 22, {ExpLnH, 2.51638, -11.4287, NoSD}, {ExpLnH, 2.37579, -10.6819, NoSD}},
    {&TID_FV, 23, {ExpLnH, 2.61367, -12.5994, NoSD}, {ExpLnH, 2.65933, -12.7508, NoSD}},
    {&TID_FV, 46, {ExpH, 0.038809, -3.83511, NoSD}, {ExpH, 0.037184, -3.583, NoSD}},
    {&TID_SPIRO, 0, {ExpH, 0.019163, -1.81358, 0.10215}, {ExpH, 0.020756, -2.11394, 0.09736}},
    {&TID_SPIRO, 1, {ExpH, 0.018919, -2.23661, 0.13283}, {ExpH, 0.020622, -2.54038, 0.12625}},
    {&TID_SPIRO, 2, {ExpH, 0.019891, -2.93738, 0.17065}, {ExpH, 0.021404, -3.24761, 0.16659}},
    {&TID_BODY, 0, {ExpH, -0.016443, 3.40065, 0.21819}, {ExpH, -0.015044, 3.20439, 0.25221}},
    {&TID_BODY, 7, {ExpH, 0.018874, -1.53078, 0.10099}, {ExpH, 0.020511, -1.82041, 0.09189}},
    {&TID_BODY, 11, {ExpH, 0.017626, -2.91982, 0.25523}, {ExpH, 0.019749, -3.21997, 0.24305}},
    {&TID_BODY, 12, {ExpH, 0.018485, -2.02976, 0.13617}, {ExpH, 0.018422, -2.04373, 0.12531}},
    {&TID_BODY, 13, {LinearH, 0, 21.0632, 4.3493}, {LinearH, 0, 22.4135, 4.48503}},
    {&TID_BODY, 14, {LinearH, 0, 49.93, 4.65168}, {LinearH, 0, 50.3339, 4.44219}},
};
// The Body resistances are a tenth of the exponential.
constexpr double RabkaResistanceScale = 0.1;

// Institute of Tuberculosis and Lung Diseases: breath pattern, both sexes.
struct Constant {
    // A fixed value with its SD, independent of age, height and sex; the conditions for using it
    // are checked in IGChPWawa.
    double value, sd;
};
// The position in this array is the parameter index in the "BP" test, so entries must not be
// reordered. IGChPWawa takes its index limit from the array size.
const Constant BreathPattern[8] = {
    {0.75, 0.34}, {15.5, 5.04}, {10.8, 2.85}, {1.86, 0.61}, {4.37, 1.47}, {0.43, 0.04}, {0.43, 0.12}, {1.62, 0.58},
};
// Both limits are inclusive and apply to weight in kg divided by the square of the height in
// metres.
constexpr double BmiFrom = 17.655592;
constexpr double BmiTo = 28.109608;

// cm H2O to kPa.
constexpr double KPaPerCmH2O = 0.09806;

} // namespace

double CPredict::TlcAndRatios(CPredictAuthor::Function author, int paramIndex)
{
    // Null pointers are passed for SD and residual, so fetching a component cannot overwrite what
    // the caller will receive for the derived value.
    auto value = [&](const char* testId, int param) { return (this->*author)(testId, param, nullptr, nullptr); };
    switch (paramIndex) {
    case 4: return Sum(value(TID_SPIRO, 0), value(TID_DIFSB, 2));
    case 5: return Ratio100(value(TID_DIFSB, 2), value(TID_DIFSB, 4));
    case 6: return Ratio100(value(TID_DIFSB, 3), value(TID_DIFSB, 4));
    }
    return NoValue;
}

// Selects the equation set by age: 5 to 18 years go to EccsChild, 19 to 95 to EccsAdult. Derived
// adult values call this method again and so repeat the same checks for each component.
double CPredict::ECCS(const char* testId, int paramIndex, double* pSD, double*)
{
    // The age range also turns away the unknown age of -1. Without the height test, an unknown
    // height of 0 would be clamped to 115 cm further on and yield a plausible but baseless value.
    if (!AgeIn(5, 95) || !HasHeight())
        return None(pSD);
    return m_age <= 18 ? EccsChild(testId, paramIndex, pSD) : EccsAdult(testId, paramIndex, pSD);
}

// Answers for "DifSB" 1 and 9 alone. The ages that reach it lie within Zapletal's 3 to 18 years,
// so the TLC borrowed from that author is available.
double CPredict::EccsChild(const char* testId, int paramIndex, double* pSD)
{
    if (!Is(testId, TID_DIFSB))
        return None(pSD);
    // The limits equal those in Zapletal, so the TLC and the dead space subtracted from it refer
    // to the same height.
    const double H = std::clamp(m_height, 115, 180);
    if (paramIndex == 1) {
        double tlc = Zapletal(TID_DIFSB, 4, nullptr, nullptr);
        // TLC is rounded before the subtraction. At 150 cm the dead space is 22500·0.00528053 =
        // 118.8 ml, and division by 1000 turns it into 0.119 litres. The test for NoValue must
        // come first: an absent TLC would otherwise become about -0.119 and pass for a real
        // result.
        return Answer(tlc == NoValue ? NoValue : Round(tlc) - H * H * DeadSpacePerH2 / 1000.0, NoValue, pSD);
    }
    // The power is taken of the height in metres. A boy of 150 cm gets 2.36·1.5^-0.4, about 2.01.
    if (paramIndex == 9)
        return Answer((m_male ? 2.36 : 2.38) * std::pow(H / 100.0, -0.4), NoValue, pSD);
    return None(pSD);
}

// Table rows are tried first, and only parameters without a row reach the switches. Derived values
// go back through ECCS, where each component gets the same age floor and height limits as here.
double CPredict::EccsAdult(const char* testId, int paramIndex, double* pSD)
{
    const double A = std::max(m_age, 25); // 19 to 25 years are computed as 25
    const double H = std::clamp(m_height, 115, 195);
    // This must precede both the table search and the comparisons below, since neither knows the
    // "FRC" test.
    FrcAsDifSB(testId, paramIndex);
    paramIndex = BodyResistance(testId, paramIndex);
    if (const LinearRow* row = FindRow(EccsRows, testId, paramIndex)) {
        const Linear& e = m_male ? row->men : row->women;
        return Answer(e(H, A), e.sd, pSD);
    }
    if (Is(testId, TID_FV)) {
        switch (paramIndex) {
        // With the man of 180 cm and 40 years, parameters 22 and 7 round to 5.23 and 4.99, so the
        // ratio in 24 is 104.8 and the product in 46 is 26.1.
        case 24: return Answer(Ratio100(ECCS(TID_FV, 22, nullptr, nullptr), ECCS(TID_FV, 7, nullptr, nullptr)), NoValue, pSD);
        case 46: return Answer(Product(ECCS(TID_FV, 22, nullptr, nullptr), ECCS(TID_FV, 7, nullptr, nullptr)), NoValue, pSD);
        case 50: return ECCS(TID_DIFSB, 4, pSD, nullptr);
        }
    } else if (Is(testId, TID_SPIRO)) {
        switch (paramIndex) {
        // Parameter 1 depends on parameter 2, which in turn is FRC less RV. For the same man 3.48
        // - 2.01 = 1.47, and then 5.21 - 1.47 = 3.74. The chain ends at table rows, so it cannot
        // loop.
        case 1: return Answer(Difference(ECCS(TID_SPIRO, 0, nullptr, nullptr), ECCS(TID_SPIRO, 2, nullptr, nullptr)), NoValue, pSD);
        case 2: return Answer(Difference(ECCS(TID_DIFSB, 3, nullptr, nullptr), ECCS(TID_DIFSB, 2, nullptr, nullptr)), NoValue, pSD);
        }
    } else if (Is(testId, TID_DIFSB)) {
        switch (paramIndex) {
        case 1: {
            double tlc = ECCS(TID_DIFSB, 4, nullptr, nullptr);
            return Answer(tlc == NoValue ? NoValue : Round(tlc) - H * H * DeadSpacePerH2 / 1000.0, NoValue, pSD);
        }
        // The SDs of TLC and RV % TLC are constants by sex; they are not combined from the SDs of
        // the components.
        case 4: return Answer(TlcAndRatios(&CPredict::ECCS, 4), m_male ? 0.70 : 0.60, pSD);
        case 5: return Answer(TlcAndRatios(&CPredict::ECCS, 5), m_male ? 5.46 : 5.83, pSD);
        case 6: return Answer(TlcAndRatios(&CPredict::ECCS, 6), NoValue, pSD);
        }
    } else if (Is(testId, TID_BODY)) {
        switch (paramIndex) {
        // The resistance does not depend on the subject; its reciprocal below is 1/0.3 = 3.33. At
        // a precision of 0 decimals 0.3 rounds to 0, and the reciprocal is then absent.
        case 0: return Answer(0.3, NoValue, pSD);
        case 4: return Answer(Reciprocal(ECCS(TID_BODY, 0, nullptr, nullptr)), NoValue, pSD);
        }
    } else if (Is(testId, TID_RRS)) {
        switch (paramIndex) {
        case 0: return ECCS(TID_BODY, 0, pSD, nullptr);
        case 1: return Answer(Reciprocal(ECCS(TID_RRS, 0, nullptr, nullptr)), NoValue, pSD);
        }
    } else if (Is(testId, TID_COMPL)) {
        switch (paramIndex) {
        case 0:
        // The height term is scaled by 0.3 and divided by a factor that grows with age. A man of
        // 180 cm and 40 years gets 7.302·0.3/1.096, about 2.00. Indexes 0 and 8 share this result,
        // so 1 and 9 can both take the reciprocal of 0.
        case 8: return Answer((m_male ? 0.0799 * H - 7.08 : 0.066 * H - 5.79) * 0.3 / (0.0049 * A + 0.9), NoValue, pSD);
        case 1:
        case 9: return Answer(Reciprocal(ECCS(TID_COMPL, 0, nullptr, nullptr)), NoValue, pSD);
        }
    }
    return None(pSD);
}

double CPredict::ECCSOther(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    double v = ECCS(testId, paramIndex, pSD, pSR);
    // NoValue has to pass through unscaled: 0.9 times it would no longer compare equal to NoValue,
    // and LookUp's callers would take it for a predicted value. The factor comes after any
    // rounding of components inside ECCS.
    return v == NoValue ? NoValue : 0.9 * v;
}

// After the age and height checks, the table is tried first and the switches supply values derived
// from it. Inner calls repeat the checks with the same subject, so a component fails only when it
// has no equation or a divisor rounds to 0.
double CPredict::Zapletal(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!AgeIn(3, 18) || !HasHeight())
        return None(pSD);
    if (Is(testId, TID_FRC)) // the DifSB equations, without their SDs
        return Answer(Zapletal(TID_DIFSB, FrcToDifSB(paramIndex), nullptr, nullptr), NoValue, pSD);
    const double H = std::clamp(m_height, 115, 180);
    const double h = std::log10(H);
    // Only "Body" 0 has a resistance row, so this mapping has to happen before the search.
    paramIndex = BodyResistance(testId, paramIndex);
    if (const PowerRow* row = FindRow(ZapletalRows, testId, paramIndex)) {
        const Power& e = m_male ? row->men : row->women;
        double v = std::pow(10.0, e.a * h + e.b);
        // At 150 cm the equation for "Compl" 0 gives about 104.5, which becomes 1.06. Neither
        // compliance row has an SD, so the value is all that needs converting.
        return Answer(Is(testId, TID_COMPL) ? v * ZapletalComplianceScale : v, e.sd, pSD);
    }
    if (Is(testId, TID_FV)) {
        switch (paramIndex) {
        case 7:
        // FVC is answered with the VC equation and its SD. Parameters 24 and 46 below ask for 7
        // and therefore also rest on VC.
        case 9: return Zapletal(TID_SPIRO, 0, pSD, nullptr);
        case 32: return Answer(Zapletal(TID_SPIRO, 0, nullptr, nullptr), NoValue, pSD);
        case 24: return Answer(Ratio100(Zapletal(TID_FV, 22, nullptr, nullptr), Zapletal(TID_FV, 7, nullptr, nullptr)), NoValue, pSD);
        case 46: return Answer(Product(Zapletal(TID_FV, 7, nullptr, nullptr), Zapletal(TID_FV, 22, nullptr, nullptr)), NoValue, pSD);
        }
    } else if (Is(testId, TID_SPIRO)) {
        switch (paramIndex) {
        case 2: return Answer(Difference(Zapletal(TID_SPIRO, 0, nullptr, nullptr), Zapletal(TID_SPIRO, 1, nullptr, nullptr)), NoValue, pSD);
        case 8: return Answer(84.47, 4.55, pSD);
        // TV (4): the published power law gives about a thousandth of a tidal volume; no value is
        // better than a wrong one.
        }
    } else if (Is(testId, TID_DIFSB)) {
        switch (paramIndex) {
        case 5: return Answer(34.6549 - 0.0673 * H, -3.91, pSD);
        case 6: return Answer(0.06149 * H + 38.72818, 4.0, pSD);
        }
    } else if (Is(testId, TID_RRS)) {
        switch (paramIndex) {
        case 0: return Zapletal(TID_BODY, 0, pSD, nullptr);
        case 1: return Answer(Reciprocal(Zapletal(TID_RRS, 0, nullptr, nullptr)), NoValue, pSD);
        }
    } else if (Is(testId, TID_COMPL)) {
        switch (paramIndex) {
        case 1: return Answer(Reciprocal(Zapletal(TID_COMPL, 0, nullptr, nullptr)), NoValue, pSD);
        case 9: return Answer(Reciprocal(Zapletal(TID_COMPL, 8, nullptr, nullptr)), NoValue, pSD);
        }
    }
    return None(pSD);
}

// Flow-volume parameters come from the tables of the age band. RV and FRC are borrowed from
// KellerHerzog and Ulmer, which narrows what can be answered: at 70 years RV is absent, and TLC
// and both ratios with it.
double CPredict::Knudson(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!AgeIn(8, 90) || !HasHeight())
        return None(pSD);
    const double A = m_age;
    const double H = m_height;
    // The age of 25 belongs to the young band, so the adult equations start at 26.
    const bool young = m_age <= 25;
    FrcAsDifSB(testId, paramIndex);
    if (Is(testId, TID_FV)) {
        // Neither table has a row 9, so the index is replaced before the search. From 26 years on
        // the parameter stays without an answer.
        if (paramIndex == 9) { // FVC IN: the FVC EX equation, young band only
            if (!young)
                return None(pSD);
            paramIndex = 7;
        }
        if (const LinearRow* row = young ? FindRow(KnudsonYoung, testId, paramIndex) : FindRow(KnudsonAdult, testId, paramIndex)) {
            const Linear& e = m_male ? row->men : row->women;
            return Answer(e(H, A), e.sd, pSD);
        }
        switch (paramIndex) {
        case 24: return Answer(Ratio100(Knudson(TID_FV, 22, nullptr, nullptr), Knudson(TID_FV, 7, nullptr, nullptr)), NoValue, pSD);
        case 46: return Answer(Product(Knudson(TID_FV, 22, nullptr, nullptr), Knudson(TID_FV, 7, nullptr, nullptr)), NoValue, pSD);
        }
    } else if (Is(testId, TID_SPIRO)) {
        switch (paramIndex) {
        case 0: return Knudson(TID_FV, 7, pSD, nullptr);
        case 8: {
            const Linear& e = m_male ? KnudsonFev1VcMen : KnudsonFev1VcWomen;
            return Answer(e(H, A), e.sd, pSD);
        }
        }
    } else if (Is(testId, TID_DIFSB)) {
        switch (paramIndex) {
        case 2: return KellerHerzog(TID_DIFSB, 2, pSD, nullptr);
        // Ulmer needs the weight for FRC, so FRC and FRC % TLC are absent when it is unknown,
        // while TLC and RV % TLC can still be given.
        case 3: return Ulmer(TID_DIFSB, 3, pSD, nullptr);
        case 4:
        case 5:
        case 6: return Answer(TlcAndRatios(&CPredict::Knudson, paramIndex), NoValue, pSD);
        }
    }
    return None(pSD);
}

// Supplies its own RV equation and takes FRC from Ulmer and VC from Knudson. Ulmer in turn takes
// RV from here; since each of the two computes its own volume directly, these mutual calls end
// after one step.
double CPredict::KellerHerzog(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!AgeIn(15, 64) || !HasHeight())
        return None(pSD);
    FrcAsDifSB(testId, paramIndex);
    if (Is(testId, TID_DIFSB)) {
        switch (paramIndex) {
        // The equation is the same for both sexes. At 180 cm and 40 years it gives 30·0.015 +
        // 55·0.025 = 1.825.
        case 2: return Answer((m_height - 150) * 0.015 + (m_age + 15) * 0.025, NoValue, pSD);
        case 3: return Ulmer(TID_DIFSB, 3, pSD, nullptr);
        case 4:
        case 5:
        case 6: return Answer(TlcAndRatios(&CPredict::KellerHerzog, paramIndex), NoValue, pSD);
        }
    } else if (Is(testId, TID_SPIRO)) {
        switch (paramIndex) {
        case 0: return Knudson(TID_SPIRO, 0, pSD, nullptr);
        case 2: return Answer(Difference(Ulmer(TID_DIFSB, 3, nullptr, nullptr), KellerHerzog(TID_DIFSB, 2, nullptr, nullptr)), NoValue, pSD);
        }
    }
    return None(pSD);
}

double CPredict::Ulmer(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!AgeIn(15, 75) || !HasHeight())
        return None(pSD);
    FrcAsDifSB(testId, paramIndex);
    if (Is(testId, TID_DIFSB)) {
        switch (paramIndex) {
        case 2: return KellerHerzog(TID_DIFSB, 2, pSD, nullptr);
        case 3: {
            // A weight of 0 would silently drop the weight term. For a man of 180 cm, 40 years and
            // 75 kg the equation gives 3.21; without the term it would be 4.40.
            if (m_weight <= 0.0) // the equation needs the weight
                return None(pSD);
            const double H = m_height, A = m_age, W = m_weight;
            return Answer(m_male ? 0.0299 * H + 0.0094 * A - 1.36 - 0.0159 * W : 0.0236 * H + 0.00066 * A - 0.57 - 0.0148 * W, NoValue, pSD);
        }
        }
    } else if (Is(testId, TID_SPIRO) && paramIndex == 2) {
        return Answer(Difference(Ulmer(TID_DIFSB, 3, nullptr, nullptr), Ulmer(TID_DIFSB, 2, nullptr, nullptr)), NoValue, pSD);
    }
    return None(pSD);
}

// The slope with height changes with age, so neither coefficient can be read alone and the
// equations do not fit the Linear form. A man of 180 cm and 40 years gets a TLC of 5.917 + 0.016 =
// 5.93.
double CPredict::Forche(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!AgeIn(16, 75) || !HasHeight())
        return None(pSD);
    const double H = m_height, A = m_age;
    FrcAsDifSB(testId, paramIndex);
    if (Is(testId, TID_DIFSB) && paramIndex == 4)
        return Answer(m_male ? 0.06074 * H - 5.016 - A * (0.046 - 0.00028 * H + 0.0001 * A)
                             : 0.0468 * H - 2.985 - A * (0.031 - 0.00014 * H + 0.00006 * A),
                      NoValue, pSD);
    if (Is(testId, TID_SPIRO) && paramIndex == 0)
        return Answer(m_male ? (0.05756 - 0.00011 * A) * H - 5.142 : (0.04191 - 0.0001 * A) * H - 3.094, NoValue, pSD);
    if (Is(testId, TID_MVV) && paramIndex == 1) // the women's constant is added where the men's is subtracted; kept as given
        return Answer(m_male ? (1.3484 - 0.00433 * A) * H - 102.705 : (1.0731 - 0.00426 * A) * H + 70.44, NoValue, pSD);
    return None(pSD);
}

double CPredict::Crapo(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!AgeIn(19, 80) || !HasHeight())
        return None(pSD);
    // Heights beyond the limits are not refused but computed as the limit, so 205 cm gives the
    // same values as 200 cm.
    const double H = std::clamp(m_height, 90, 200);
    const LinearRow* row = FindRow(CrapoRows, testId, paramIndex);
    if (!row)
        return None(pSD);
    const double v = (m_male ? row->men : row->women)(H, m_age);
    return Answer(Is(testId, TID_DIFSB) && paramIndex == 7 ? v * CrapoDcoScale : v, NoValue, pSD);
}

double CPredict::HSE(const char* testId, int paramIndex, double* pSD, double*)
{
    // Men are answered from 16 years, women from any known age. The negative age must be refused
    // explicitly, because there is no AgeIn range here to catch it.
    if (!Is(testId, TID_FV) || m_age < 0 || !HasHeight() || (m_male && m_age < 16))
        return None(pSD);
    const HseEq* e = nullptr;
    switch (paramIndex) {
    case 1: e = !m_male ? &HseWomenFev1 : m_age <= 25 ? &HseMenYoungFev1 : &HseMenFev1; break;
    case 7: e = !m_male ? &HseWomenFvc : m_age <= 25 ? &HseMenYoungFvc : &HseMenFvc; break;
    case 16: e = m_male ? &HseMenRatio : &HseWomenRatio; break;
    default: return None(pSD);
    }
    const double A = m_age;
    const double kLnH = e->k * std::log(static_cast<double>(m_height));
    // The ratio equation yields a fraction and the parameter is a percentage: a man of 180 cm and
    // 40 years gets 0.810, reported as 81.0. The same factor applies to the SD.
    const double scale = paramIndex == 16 ? 100.0 : 1.0;
    const double predicted = std::exp(kLnH + e->a2 * A * A + e->a1 * A + e->a0);
    const double lower = std::exp(kLnH + e->l2 * A * A + e->l1 * A + e->l0);
    // The SD is recovered from the lower limit, taken as 1.645 SD below the predicted value. FEV 1
    // of a man of 180 cm and 40 years is 4.35 with a lower limit of 3.54, so the SD is 0.81/1.645,
    // about 0.49.
    return Answer(scale * predicted, scale * (predicted - lower) * SdPerLowerLimit, pSD);
}

double CPredict::Kuster(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!Is(testId, TID_FV) || !AgeIn(18, 80) || !HasHeight())
        return None(pSD);
    const KusterRow* row = nullptr;
    // The loop does not stop at a match, so the last row with the index would win; each index
    // occurs once in the table.
    for (const KusterRow& r : KusterRows)
        if (r.param == paramIndex)
            row = &r;
    if (!row)
        return None(pSD);
    const KusterEq& e = m_male ? row->men : row->women;
    const double A = m_age;
    // The height and squared age terms are the same in both exponents and are computed once. For
    // "FV" 7 a man of 180 cm and 40 years gets 5.23 with a lower limit of 4.13, hence an SD of
    // 0.67. Parameter 16 comes out as a percentage already, so no factor of 100 is needed.
    const double common = e.k * std::log(static_cast<double>(m_height)) - e.q * A * A;
    const double predicted = std::exp(common + e.a * A + e.c);
    const double lower = std::exp(common + e.a2 * A + e.c2);
    return Answer(predicted, (predicted - lower) * SdPerLowerLimit, pSD);
}

double CPredict::Polgar(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!Is(testId, TID_FV) || paramIndex != 1 || !AgeIn(4, 17) || !HasHeight())
        return None(pSD);
    // The clamp keeps the index within 0 to 110, the bounds of the 111-entry table. A height of
    // 150 cm reads entry 60, which is 2.60; age and sex do not enter.
    return Answer(PolgarFev1[std::clamp(m_height, 90, 200) - 90], NoValue, pSD);
}

double CPredict::IMiDRabka(const char* testId, int paramIndex, double* pSD, double*)
{
    const double H = m_height;
    // "Rrs" is handled first because its limits are wider, from 3 years and 95 cm. The check for
    // the other tests would turn those younger and smaller children away.
    if (Is(testId, TID_RRS)) {
        if (paramIndex != 0 || !AgeIn(3, 18) || m_height < 95 || m_height > 186)
            return None(pSD);
        // The power is taken of the height in metres. A boy of 150 cm gets 1.03869·1.5^-2.23426,
        // about 0.42.
        return m_male ? Answer(0.1 * 10.3869 * std::pow(H / 100.0, -2.23426), 0.019871, pSD)
                      : Answer(0.1 * 9.3893 * std::pow(H / 100.0, -2.03233), 0.018039, pSD);
    }
    // Heights outside the range are refused, not clamped as in Zapletal, so another author may
    // answer for such a child.
    if (!AgeIn(7, 18) || m_height < 115 || m_height > 186)
        return None(pSD);
    paramIndex = BodyResistance(testId, paramIndex);
    if (Is(testId, TID_FV) && paramIndex == 9)
        paramIndex = 7; // FVC IN: the FVC EX equation
    const RabkaRow* row = FindRow(RabkaRows, testId, paramIndex);
    if (!row)
        return None(pSD);
    const RabkaEq& e = m_male ? row->men : row->women;
    // For "FV" 7 a boy of 150 cm gets exp(3.156 - 2.203), about 2.59. For "FV" 16 the linear form
    // gives 108.49 - 21.82 = 86.67.
    double v = e.form == ExpH ? std::exp(e.a * H + e.c) : e.form == ExpLnH ? std::exp(e.a * std::log(H) + e.c) : e.a * H + e.c;
    if (Is(testId, TID_BODY) && paramIndex == 0)
        v *= RabkaResistanceScale;
    return Answer(v, e.sd, pSD);
}

double CPredict::IGChPWawa(const char* testId, int paramIndex, double* pSD, double*)
{
    // The height is checked before the division below, and the index before the array is read.
    // Negative indexes are refused separately, since the upper limit alone would let them through.
    if (!Is(testId, TID_BP) || paramIndex < 0 || paramIndex >= static_cast<int>(std::size(BreathPattern)) ||
        !AgeIn(18, 70) || !HasHeight())
        return None(pSD);
    const double bmi = m_weight / ((m_height / 100.0) * (m_height / 100.0));
    // An unknown weight of 0 gives an index of 0 and is refused here, so it needs no check of its
    // own. A subject of 180 cm and 75 kg has 23.1 and is answered.
    if (!(bmi >= BmiFrom && bmi <= BmiTo))
        return None(pSD);
    return Answer(BreathPattern[paramIndex].value, BreathPattern[paramIndex].sd, pSD);
}

double CPredict::Cherniack(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!Is(testId, TID_MVV) || paramIndex != 1 || !AgeIn(15, 79) || !HasHeight())
        return None(pSD);
    const double H = m_height, A = m_age;
    return Answer(m_male ? 1.193 * H - 0.816 * A - 37.9 : 0.843 * H - 0.685 * A - 4.87, NoValue, pSD);
}

// The equation uses age alone, so it answers even when the height is unknown. At 40 years it gives
// 0.253 + 0.442 = 0.695.
double CPredict::Macfie(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!Is(testId, TID_FV) || paramIndex != 33 || !AgeIn(6, 71))
        return None(pSD);
    return Answer(0.00632 * m_age + 0.442, NoValue, pSD);
}

double CPredict::Morris(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!Is(testId, TID_FV) || !AgeIn(25, 85) || !HasHeight())
        return None(pSD);
    const double H = m_height, A = m_age;
    switch (paramIndex) {
    case 29: return Answer(m_male ? 1.21 - 0.023 * A + 0.0051 * H : 0.321 - 0.021 * A + 0.0098 * H, NoValue, pSD);
    case 30: return Answer(m_male ? 2.513 - 0.045 * A + 0.019 * H : 0.551 - 0.030 * A + 0.0236 * H, NoValue, pSD);
    }
    return None(pSD);
}

// Answers for women only, and Cotes below for men only, both for "DifSB" 7. For the other sex the
// lookup moves on to the next enabled author.
double CPredict::Billiet(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!Is(testId, TID_DIFSB) || paramIndex != 7 || m_male || !AgeIn(4, 75) || !HasHeight())
        return None(pSD);
    return Answer(0.071 * m_height - 0.054 * m_age - 0.89, 1.2, pSD);
}

double CPredict::Cotes(const char* testId, int paramIndex, double* pSD, double*)
{
    if (!Is(testId, TID_DIFSB) || paramIndex != 7 || !m_male || !AgeIn(4, 72) || !HasHeight())
        return None(pSD);
    // A man of 180 cm and 40 years gets 19.62 - 2.68 - 5.89 = 11.05. The SD is the same for every
    // subject.
    return Answer(0.109 * m_height - 0.067 * m_age - 5.89, 1.71, pSD);
}

double CPredict::BlackHyatt(const char* testId, int paramIndex, double* pSD, double* pSR)
{
    // The residual is cleared before any return, so the caller finds NoValue whether or not there
    // is an answer. The other authors here leave *pSR untouched.
    if (pSR)
        *pSR = NoValue;
    if (!Is(testId, TID_PIPE) || m_age < 0)
        return None(pSD);
    const double A = m_age;
    switch (paramIndex) {
    // The pressures depend on age and sex, not on height. A man of 40 years gets 143 - 22 = 121 cm
    // H2O, which is 11.87 kPa.
    case 2: return Answer((m_male ? 143 - 0.55 * A : 104 - 0.51 * A) * KPaPerCmH2O, NoValue, pSD);
    case 3: return Answer((m_male ? 268 - 1.03 * A : 170 - 0.53 * A) * KPaPerCmH2O, NoValue, pSD);
    }
    return None(pSD);
}
