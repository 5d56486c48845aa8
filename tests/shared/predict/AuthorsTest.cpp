// The equations of the individual authors at and beyond their limits. Expected values were worked
// out by hand from the published equations (derived values from components rounded to 2 decimals).

#include "PredictAccess.h"

#include "parameters/TestIds.h"

namespace {

// Calls the authors' equations directly on TestPredict engines, each built for one patient, and
// compares the predicted value and its standard deviation with numbers fixed in advance. The first
// test runs a table of patients within and beyond the limits, and the second sweeps a list of
// authors over many parameters with the age or the height unknown. The others check the rounding
// of components, a value borrowed from another author and the clearing of outputs. None is the
// result expected where an equation does not apply, and it is compared like any other number.
constexpr double None = CPredict::NoValue;

// Rows fill this struct by position, and param, male, age and height are neighbouring ints, so
// swapping two of them compiles without complaint. The first row reads: parameter 1 of TID_FV for
// a man of 22, 180 cm and 80 kg gives 4.525 with an SD of 0.51.
struct AuthorCase {
    // Just text for the failure message; the equation that runs is chosen by the function pointer
    // beside it, so the two have to be kept in step by hand.
    const char* author;
    // A pointer to a member function: it needs an engine to run on, which the test makes from the
    // patient in the same row.
    CPredictAuthor::Function function;
    // A reference merely binds to the TID_ string, so building the table does not read its text. A
    // CString copy would depend on that string having been constructed first.
    const CString& test;
    // The number has a meaning only together with the test. For the same man of 40, ECCS parameter
    // 2 is 1.43 in TID_SPIRO but 1.9425 in TID_FRC, while parameter 4 of TID_DIFSB and parameter 0
    // of TID_FRC are both 6.84.
    int param;
    // 1 is a man, 0 a woman. Some equations exist for one sex: at 40 years parameter 7 of
    // TID_DIFSB is None for a man with Billiet and None for a woman with Cotes.
    int male;
    // Whole years. Limits are inclusive and tested from both sides: Macfie answers at 6 and 71 and
    // gives None at 5 and 72. Inside the limits age may have no effect, as with ECCS, where a man
    // of 180 cm gets 4.525 at both 19 and 22.
    int age;
    // Centimetres. A height out of range is either refused or moved to the limit. IMiDRabka gives
    // None at 114 and 187 cm for a boy of 12. ECCS parameter 1 of TID_DIFSB for the boy of 5 and
    // 100 cm is 1.9001650165, which is 1.97 - 115²·0.00528052805281/1000, so he is counted as 115
    // cm tall.
    int height;
    // Kilograms. Many equations ignore it, but Ulmer's parameter 3 of TID_DIFSB needs it: at 175
    // cm a man of 15 with 70 kg gets 2.9005, and a man of 40 with weight 0 gets None.
    double weight;
    // Direct values are expected unrounded, while values derived from them use rounded components.
    // For Zapletal's boy of 12, parameters 22 and 9 of TID_FV are 3.31836 and 2.96823; parameter
    // 24 is then 100·3.32/2.97 = 111.7845 and parameter 46 is 3.32·2.97 = 9.8604.
    double value;
    // None here does not mean that the value is None too: many rows have a value without an SD. It
    // can also be negative, as Zapletal's -0.038, so the sign says nothing about whether an SD
    // exists.
    double sd;
};

// Grouped by author, though the order is free because each row gets its own engine. A limit can
// belong to one parameter and not to the whole author: with ECCS a woman of 18 and 170 cm gets
// 1.92485 for parameter 9 of TID_DIFSB but None for parameter 1 of TID_FV. A change to an equation
// therefore needs rows for each parameter it touches.
const AuthorCase AuthorCases[] = {
    {"ECCS", &TestPredict::ECCS, TID_FV, 1, 1, 22, 180, 80, 4.525, 0.51},
    {"ECCS", &TestPredict::ECCS, TID_FV, 1, 1, 19, 180, 80, 4.525, 0.51},
    {"ECCS", &TestPredict::ECCS, TID_FV, 1, 1, 40, 200, 80, 4.735, 0.51},
    {"ECCS", &TestPredict::ECCS, TID_FV, 1, 0, 95, 150, 60, 0.95, 0.38},
    {"ECCS", &TestPredict::ECCS, TID_FV, 1, 0, 96, 150, 60, None, None},
    {"ECCS", &TestPredict::ECCS, TID_FV, 1, 1, 40, 100, 60, 1.295, 0.51},
    {"ECCS", &TestPredict::ECCS, TID_FV, 9, 0, 50, 165, 60, 3.1195, 0.43},
    {"ECCS", &TestPredict::ECCS, TID_FV, 30, 1, 60, 175, 80, 3.515, 1.04},
    {"ECCS", &TestPredict::ECCS, TID_SPIRO, 8, 0, 30, 160, 60, 83.4, 6.51},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 8, 1, 45, 180, 80, 10.998, 1.41},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 9, 0, 45, 160, 60, 1.616, 0.49},
    {"ECCS", &TestPredict::ECCS, TID_FV, 24, 1, 40, 175, 80, 107.234042553, None},
    {"ECCS", &TestPredict::ECCS, TID_FV, 46, 1, 40, 175, 80, 23.688, None},
    {"ECCS", &TestPredict::ECCS, TID_SPIRO, 2, 1, 40, 175, 80, 1.43, None},
    {"ECCS", &TestPredict::ECCS, TID_SPIRO, 1, 1, 40, 175, 80, 3.47, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 4, 1, 40, 175, 80, 6.84, 0.7},
    {"ECCS", &TestPredict::ECCS, TID_FRC, 0, 1, 40, 175, 80, 6.84, 0.7},
    {"ECCS", &TestPredict::ECCS, TID_FV, 50, 1, 40, 175, 80, 6.84, 0.7},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 1, 1, 40, 175, 80, 6.67828382838, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 5, 1, 40, 175, 80, 28.3625730994, 5.46},
    {"ECCS", &TestPredict::ECCS, TID_FRC, 4, 1, 40, 175, 80, 28.3625730994, 5.46},
    {"ECCS", &TestPredict::ECCS, TID_FRC, 3, 1, 40, 175, 80, 49.269005848, None},
    {"ECCS", &TestPredict::ECCS, TID_FRC, 2, 1, 40, 175, 80, 1.9425, 0.41},
    {"ECCS", &TestPredict::ECCS, TID_BODY, 3, 1, 40, 175, 80, 0.3, None},
    {"ECCS", &TestPredict::ECCS, TID_BODY, 4, 1, 40, 175, 80, 3.33333333333, None},
    {"ECCS", &TestPredict::ECCS, TID_RRS, 1, 1, 40, 175, 80, 3.33333333333, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 4, 0, 22, 162, 60, 5, 0.6},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 5, 0, 22, 162, 60, 26.6, 5.83},
    {"ECCS", &TestPredict::ECCS, TID_COMPL, 8, 0, 22, 162, 60, 1.4382396088, None},
    {"ECCS", &TestPredict::ECCS, TID_COMPL, 9, 0, 22, 162, 60, 0.694444444444, None},
    {"ECCS", &TestPredict::ECCS, TID_COMPL, 0, 1, 70, 180, 80, 1.76234915527, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 9, 0, 18, 170, 60, 1.92485220325, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 9, 1, 5, 100, 20, 2.23168485842, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 1, 1, 5, 100, 20, 1.9001650165, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 1, 0, 12, 190, 40, 5.72891089109, None},
    {"ECCS", &TestPredict::ECCS, TID_FV, 1, 0, 18, 170, 60, None, None},
    {"ECCS", &TestPredict::ECCS, TID_DIFSB, 9, 1, 4, 110, 20, None, None},
    {"ECCSOther", &TestPredict::ECCSOther, TID_FV, 1, 1, 22, 180, 80, 4.0725, 0.51},
    {"ECCSOther", &TestPredict::ECCSOther, TID_FV, 1, 1, 96, 180, 80, None, None},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 1, 1, 3, 100, 15, 1.13514477241, -0.038},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 1, 0, 18, 190, 60, 3.7745382835, -0.0483},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 1, 1, 19, 170, 60, None, None},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 1, 1, 2, 100, 15, None, None},
    {"Zapletal", &TestPredict::Zapletal, TID_BODY, 2, 0, 10, 140, 30, 0.331412839678, 0.00902},
    {"Zapletal", &TestPredict::Zapletal, TID_BODY, 4, 0, 10, 140, 30, 2.86436613328, -0.00895},
    {"Zapletal", &TestPredict::Zapletal, TID_RRS, 0, 0, 10, 140, 30, 0.331412839678, 0.00902},
    {"Zapletal", &TestPredict::Zapletal, TID_RRS, 1, 0, 10, 140, 30, 3.0303030303, None},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 20, 1, 12, 150, 40, 5.31897313935, None},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 22, 1, 12, 150, 40, 3.31836480311, -0.0689},
    {"Zapletal", &TestPredict::Zapletal, TID_SPIRO, 0, 1, 12, 150, 40, 2.96823206243, -0.0294},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 9, 1, 12, 150, 40, 2.96823206243, -0.0294},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 32, 1, 12, 150, 40, 2.96823206243, None},
    {"Zapletal", &TestPredict::Zapletal, TID_SPIRO, 2, 1, 12, 150, 40, 0.99, None},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 24, 1, 12, 150, 40, 111.784511785, None},
    {"Zapletal", &TestPredict::Zapletal, TID_FV, 46, 1, 12, 150, 40, 9.8604, None},
    {"Zapletal", &TestPredict::Zapletal, TID_SPIRO, 8, 1, 12, 150, 40, 84.47, 4.55},
    {"Zapletal", &TestPredict::Zapletal, TID_SPIRO, 4, 1, 12, 150, 40, None, None},
    {"Zapletal", &TestPredict::Zapletal, TID_SPIRO, 5, 0, 12, 150, 40, 9.17481787644, None},
    {"Zapletal", &TestPredict::Zapletal, TID_MVV, 1, 0, 12, 150, 40, 49.3856146415, None},
    {"Zapletal", &TestPredict::Zapletal, TID_DIFSB, 3, 0, 12, 150, 40, 1.81507491673, -0.0538},
    {"Zapletal", &TestPredict::Zapletal, TID_FRC, 1, 0, 12, 150, 40, 1.81507491673, None},
    {"Zapletal", &TestPredict::Zapletal, TID_DIFSB, 4, 1, 12, 150, 40, 3.8930756174, -0.0276},
    {"Zapletal", &TestPredict::Zapletal, TID_FRC, 0, 1, 12, 150, 40, 3.8930756174, None},
    {"Zapletal", &TestPredict::Zapletal, TID_DIFSB, 5, 1, 12, 150, 40, 24.5599, -3.91},
    {"Zapletal", &TestPredict::Zapletal, TID_FRC, 4, 1, 12, 150, 40, 24.5599, None},
    {"Zapletal", &TestPredict::Zapletal, TID_DIFSB, 6, 1, 12, 150, 40, 47.95168, 4},
    {"Zapletal", &TestPredict::Zapletal, TID_COMPL, 0, 1, 12, 150, 40, 1.06216847861, None},
    {"Zapletal", &TestPredict::Zapletal, TID_COMPL, 1, 1, 12, 150, 40, 0.943396226415, None},
    {"Zapletal", &TestPredict::Zapletal, TID_COMPL, 9, 1, 12, 150, 40, 0.680272108844, None},
    {"Cherniack", &TestPredict::Cherniack, TID_MVV, 1, 1, 15, 175, 70, 158.635, None},
    {"Cherniack", &TestPredict::Cherniack, TID_MVV, 1, 0, 79, 160, 60, 75.895, None},
    {"Cherniack", &TestPredict::Cherniack, TID_MVV, 1, 1, 14, 175, 70, None, None},
    {"Cherniack", &TestPredict::Cherniack, TID_MVV, 1, 1, 80, 175, 70, None, None},
    {"Macfie", &TestPredict::Macfie, TID_FV, 33, 1, 6, 120, 20, 0.47992, None},
    {"Macfie", &TestPredict::Macfie, TID_FV, 33, 0, 71, 160, 60, 0.89072, None},
    {"Macfie", &TestPredict::Macfie, TID_FV, 33, 0, 5, 110, 20, None, None},
    {"Macfie", &TestPredict::Macfie, TID_FV, 33, 0, 72, 160, 60, None, None},
    {"Ulmer", &TestPredict::Ulmer, TID_DIFSB, 3, 1, 15, 175, 70, 2.9005, None},
    {"Ulmer", &TestPredict::Ulmer, TID_FRC, 1, 0, 75, 160, 60, 2.3675, None},
    {"Ulmer", &TestPredict::Ulmer, TID_DIFSB, 3, 1, 14, 175, 70, None, None},
    {"Ulmer", &TestPredict::Ulmer, TID_DIFSB, 3, 1, 76, 175, 70, None, None},
    {"Ulmer", &TestPredict::Ulmer, TID_DIFSB, 3, 1, 40, 175, 0, None, None},
    {"Ulmer", &TestPredict::Ulmer, TID_DIFSB, 2, 1, 64, 175, 70, 2.35, None},
    {"Ulmer", &TestPredict::Ulmer, TID_DIFSB, 2, 1, 65, 175, 70, None, None},
    {"Ulmer", &TestPredict::Ulmer, TID_SPIRO, 2, 0, 40, 165, 65, 0.79, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_DIFSB, 2, 1, 15, 170, 70, 1.05, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_FRC, 2, 0, 64, 160, 60, 2.125, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_DIFSB, 2, 0, 14, 160, 60, None, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_DIFSB, 2, 0, 65, 160, 60, None, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_SPIRO, 0, 1, 50, 180, 85, 4.92, 0.64},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_DIFSB, 4, 1, 50, 180, 85, 7, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_DIFSB, 5, 1, 50, 180, 85, 29.7142857143, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_FRC, 3, 1, 50, 180, 85, 44.8571428571, None},
    {"KellerHerzog", &TestPredict::KellerHerzog, TID_SPIRO, 2, 1, 50, 180, 85, 1.06, None},
    {"Knudson", &TestPredict::Knudson, TID_FV, 1, 0, 15, 160, 50, 6.2388, 0.87},
    {"Knudson", &TestPredict::Knudson, TID_FV, 23, 0, 25, 160, 50, 4.167, 0.99},
    {"Knudson", &TestPredict::Knudson, TID_FV, 23, 1, 25, 180, 70, 3.305, 1.04},
    {"Knudson", &TestPredict::Knudson, TID_FV, 23, 1, 26, 180, 70, 3.465, 1.12},
    {"Knudson", &TestPredict::Knudson, TID_FV, 0, 1, 8, 130, 25, 1.19, 0.87},
    {"Knudson", &TestPredict::Knudson, TID_FV, 7, 0, 90, 155, 55, 2.166, 0.48},
    {"Knudson", &TestPredict::Knudson, TID_FV, 7, 0, 7, 125, 25, None, None},
    {"Knudson", &TestPredict::Knudson, TID_FV, 7, 0, 91, 155, 55, None, None},
    {"Knudson", &TestPredict::Knudson, TID_FV, 9, 1, 20, 180, 70, 5.052, 1.43},
    {"Knudson", &TestPredict::Knudson, TID_FV, 9, 1, 30, 180, 70, None, None},
    {"Knudson", &TestPredict::Knudson, TID_SPIRO, 0, 1, 30, 180, 70, 5.516, 0.64},
    {"Knudson", &TestPredict::Knudson, TID_SPIRO, 8, 1, 30, 180, 70, 83.78, 7.632},
    {"Knudson", &TestPredict::Knudson, TID_SPIRO, 8, 0, 8, 130, 25, 92.078, 8.292},
    {"Knudson", &TestPredict::Knudson, TID_FV, 24, 0, 40, 165, 60, 139.01734104, None},
    {"Knudson", &TestPredict::Knudson, TID_FV, 46, 0, 40, 165, 60, 16.6426, None},
    {"Knudson", &TestPredict::Knudson, TID_DIFSB, 2, 0, 40, 165, 60, 1.6, None},
    {"Knudson", &TestPredict::Knudson, TID_FRC, 1, 0, 40, 165, 60, 2.4624, None},
    {"Knudson", &TestPredict::Knudson, TID_DIFSB, 4, 0, 40, 165, 60, 5.06, None},
    {"Knudson", &TestPredict::Knudson, TID_DIFSB, 6, 0, 40, 165, 60, 48.6166007905, None},
    {"Knudson", &TestPredict::Knudson, TID_DIFSB, 2, 0, 10, 140, 30, None, None},
    {"Morris", &TestPredict::Morris, TID_FV, 29, 1, 25, 180, 80, 1.553, None},
    {"Morris", &TestPredict::Morris, TID_FV, 30, 0, 85, 155, 55, 1.659, None},
    {"Morris", &TestPredict::Morris, TID_FV, 30, 1, 85, 175, 75, 2.013, None},
    {"Morris", &TestPredict::Morris, TID_FV, 29, 0, 24, 165, 60, None, None},
    {"Morris", &TestPredict::Morris, TID_FV, 29, 0, 86, 165, 60, None, None},
    {"Forche", &TestPredict::Forche, TID_DIFSB, 4, 1, 16, 180, 70, 5.962, None},
    {"Forche", &TestPredict::Forche, TID_FRC, 0, 0, 75, 160, 60, 3.5205, None},
    {"Forche", &TestPredict::Forche, TID_SPIRO, 0, 1, 40, 175, 75, 4.161, None},
    {"Forche", &TestPredict::Forche, TID_SPIRO, 0, 0, 40, 165, 60, 3.16115, None},
    {"Forche", &TestPredict::Forche, TID_MVV, 1, 1, 40, 175, 75, 102.955, None},
    {"Forche", &TestPredict::Forche, TID_MVV, 1, 0, 40, 165, 60, 219.3855, None},
    {"Forche", &TestPredict::Forche, TID_MVV, 1, 0, 15, 165, 60, None, None},
    {"Forche", &TestPredict::Forche, TID_MVV, 1, 0, 76, 165, 60, None, None},
    {"Billiet", &TestPredict::Billiet, TID_DIFSB, 7, 0, 4, 105, 17, 6.349, 1.2},
    {"Billiet", &TestPredict::Billiet, TID_DIFSB, 7, 0, 75, 160, 60, 6.42, 1.2},
    {"Billiet", &TestPredict::Billiet, TID_DIFSB, 7, 0, 3, 100, 15, None, None},
    {"Billiet", &TestPredict::Billiet, TID_DIFSB, 7, 0, 76, 160, 60, None, None},
    {"Billiet", &TestPredict::Billiet, TID_DIFSB, 7, 1, 40, 175, 75, None, None},
    {"Cotes", &TestPredict::Cotes, TID_DIFSB, 7, 1, 4, 105, 17, 5.287, 1.71},
    {"Cotes", &TestPredict::Cotes, TID_DIFSB, 7, 1, 72, 175, 75, 8.361, 1.71},
    {"Cotes", &TestPredict::Cotes, TID_DIFSB, 7, 1, 73, 175, 75, None, None},
    {"Cotes", &TestPredict::Cotes, TID_DIFSB, 7, 0, 40, 165, 60, None, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 1, 1, 7, 115, 20, 1.15367211662, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 9, 0, 18, 186, 60, 5.2048245837, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 1, 1, 6, 120, 20, None, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 1, 1, 19, 170, 60, None, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 1, 1, 12, 114, 30, None, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 1, 1, 12, 187, 30, None, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 16, 0, 12, 150, 40, 88.34165, 7.189},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 23, 1, 12, 150, 40, 1.64336693941, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_FV, 46, 0, 12, 150, 40, 7.34926273478, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_SPIRO, 2, 0, 12, 150, 40, 0.963666498636, 0.16659},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_BODY, 1, 1, 12, 150, 40, 0.254517650186, 0.21819},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_BODY, 13, 0, 12, 150, 40, 22.4135, 4.48503},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_BODY, 14, 1, 12, 150, 40, 49.93, 4.65168},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_RRS, 0, 1, 3, 95, 14, 1.16481567976, 0.019871},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_RRS, 0, 0, 18, 186, 60, 0.266007556358, 0.018039},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_RRS, 0, 0, 5, 94, 15, None, None},
    {"IMiDRabka", &TestPredict::IMiDRabka, TID_RRS, 0, 0, 2, 100, 15, None, None},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 0, 1, 18, 175, 70, 0.75, 0.34},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 7, 0, 70, 160, 60, 1.62, 0.58},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 4, 0, 40, 160, 60, 4.37, 1.47},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 0, 1, 17, 175, 70, None, None},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 0, 1, 71, 175, 70, None, None},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 0, 1, 40, 200, 120, None, None},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 0, 1, 40, 200, 70, None, None},
    {"IGChPWawa", &TestPredict::IGChPWawa, TID_BP, 8, 1, 40, 175, 70, None, None},
    {"Polgar", &TestPredict::Polgar, TID_FV, 1, 1, 4, 80, 15, 0.62, None},
    {"Polgar", &TestPredict::Polgar, TID_FV, 1, 0, 17, 210, 60, 5.82, None},
    {"Polgar", &TestPredict::Polgar, TID_FV, 1, 0, 10, 137, 30, 2.02, None},
    {"Polgar", &TestPredict::Polgar, TID_FV, 1, 1, 18, 170, 60, None, None},
    {"Polgar", &TestPredict::Polgar, TID_FV, 1, 1, 3, 95, 14, None, None},
    {"Crapo", &TestPredict::Crapo, TID_FV, 1, 1, 19, 210, 90, 5.6264, None},
    {"Crapo", &TestPredict::Crapo, TID_FV, 7, 0, 80, 160, 60, 2.538, None},
    {"Crapo", &TestPredict::Crapo, TID_DIFSB, 4, 0, 50, 160, 60, 4.9046, None},
    {"Crapo", &TestPredict::Crapo, TID_DIFSB, 2, 1, 50, 175, 75, 1.95775, None},
    {"Crapo", &TestPredict::Crapo, TID_DIFSB, 7, 1, 50, 175, 75, 11.8863027462, None},
    {"Crapo", &TestPredict::Crapo, TID_DIFSB, 7, 0, 50, 160, 60, 8.50529135969, None},
    {"Crapo", &TestPredict::Crapo, TID_FV, 1, 1, 18, 175, 75, None, None},
    {"Crapo", &TestPredict::Crapo, TID_FV, 1, 1, 81, 175, 75, None, None},
    {"HSE", &TestPredict::HSE, TID_FV, 1, 1, 16, 175, 70, 4.23254344487, 0.572703650585},
    {"HSE", &TestPredict::HSE, TID_FV, 7, 1, 25, 175, 70, 5.29127524732, 0.614714644824},
    {"HSE", &TestPredict::HSE, TID_FV, 1, 1, 26, 175, 70, 4.4187776124, 0.528185167342},
    {"HSE", &TestPredict::HSE, TID_FV, 7, 1, 70, 172, 70, 3.86265443249, 0.608311105233},
    {"HSE", &TestPredict::HSE, TID_FV, 16, 1, 40, 178, 70, 81.2368200956, 5.91594717834},
    {"HSE", &TestPredict::HSE, TID_FV, 1, 0, 5, 110, 70, 1.57142961255, 0.161024447744},
    {"HSE", &TestPredict::HSE, TID_FV, 7, 0, 60, 160, 70, 2.96557419004, 0.404965687337},
    {"HSE", &TestPredict::HSE, TID_FV, 16, 0, 30, 165, 70, 84.8520601574, 5.48982308645},
    {"HSE", &TestPredict::HSE, TID_FV, 1, 1, 15, 170, 60, None, None},
    {"HSE", &TestPredict::HSE, TID_FV, 20, 1, 40, 175, 75, None, None},
    {"Kuster", &TestPredict::Kuster, TID_FV, 1, 1, 18, 180, 70, 4.56388893957, 0.471395751822},
    {"Kuster", &TestPredict::Kuster, TID_FV, 7, 0, 80, 155, 70, 2.15763941435, 0.36753720369},
    {"Kuster", &TestPredict::Kuster, TID_FV, 16, 1, 40, 175, 70, 81.0452777359, 6.70114434849},
    {"Kuster", &TestPredict::Kuster, TID_FV, 16, 0, 40, 165, 70, 83.5627579038, 6.57447450502},
    {"Kuster", &TestPredict::Kuster, TID_FV, 20, 1, 50, 175, 70, 10.5994232524, 1.85029988994},
    {"Kuster", &TestPredict::Kuster, TID_FV, 22, 0, 50, 165, 70, 3.69842572511, 0.918964003688},
    {"Kuster", &TestPredict::Kuster, TID_FV, 23, 1, 60, 175, 70, 1.19993699073, 0.400370553684},
    {"Kuster", &TestPredict::Kuster, TID_FV, 1, 1, 17, 175, 70, None, None},
    {"Kuster", &TestPredict::Kuster, TID_FV, 1, 1, 81, 175, 70, None, None},
    {"Kuster", &TestPredict::Kuster, TID_FV, 30, 1, 40, 175, 70, None, None},
    {"BlackHyatt", &TestPredict::BlackHyatt, TID_PIPE, 2, 1, 0, 50, 4, 14.02258, None},
    {"BlackHyatt", &TestPredict::BlackHyatt, TID_PIPE, 3, 0, 80, 160, 60, 12.512456, None},
    {"BlackHyatt", &TestPredict::BlackHyatt, TID_PIPE, 2, 0, 40, 160, 60, 8.197816, None},
    {"BlackHyatt", &TestPredict::BlackHyatt, TID_PIPE, 3, 1, 40, 175, 75, 22.240008, None},
    {"BlackHyatt", &TestPredict::BlackHyatt, TID_PIPE, 1, 1, 40, 175, 75, None, None},
    {"Self", &TestPredict::Self, TID_FV, 1, 1, 40, 175, 75, None, None},
};

TEST(PredictAuthors, GiveThePublishedValuesWithinTheirLimitsAndNothingBeyond)
{
    for (const AuthorCase& c : AuthorCases) {
        // The constructor takes the sex after the weight, unlike the order in the row. The last
        // argument is the number of decimals to which components are rounded; the derived values
        // in the table hold for 2.
        TestPredict engine(c.age, c.height, c.weight, c.male, 2);
        // All rows are checked from the same two lines, so this text is what tells which one
        // failed. The weight prints with six decimals, as in "180 cm 80.000000 kg".
        const std::string what = std::string(c.author) + " " + c.test.GetString() + " " + std::to_string(c.param) +
                                 (c.male ? " man " : " woman ") + std::to_string(c.age) + " y " +
                                 std::to_string(c.height) + " cm " + std::to_string(c.weight) + " kg";
        // No row lists this number as its SD, so an equation that returned without writing the SD
        // would leave it behind and not match the row.
        double sd = 12345.0;
        // The call also fills sd, so it has to come before the SD is compared.
        ExpectValue(c.value, engine.Call(c.function, c.test, c.param, &sd), what);
        ExpectValue(c.sd, sd, what + " (SD)");
    }
}

// Combinations an author does not cover give None as well, so this sweep does not show which
// parameters are supported. It shows that no number slips out when the age or the height is
// unknown.
TEST(PredictAuthors, AnUnknownAgeOrHeightGetsNoValueFromAnyAuthor)
{
    // The list is kept by hand, so a new author is swept only once it is added here. Hankinson,
    // the Hanes group and the GLI2012 group have no rows in the table above and are called just
    // here.
    const CPredictAuthor::Function authors[] = {
        &TestPredict::ECCS, &TestPredict::ECCSOther, &TestPredict::Zapletal, &TestPredict::Cherniack,
        &TestPredict::Macfie, &TestPredict::Ulmer, &TestPredict::KellerHerzog, &TestPredict::Knudson,
        &TestPredict::Morris, &TestPredict::Forche, &TestPredict::Billiet, &TestPredict::Cotes,
        &TestPredict::IMiDRabka, &TestPredict::IGChPWawa, &TestPredict::Hankinson, &TestPredict::Hanes,
        &TestPredict::HanesMexicanAmerican, &TestPredict::HanesAfricanAmerican, &TestPredict::HanesOther,
        &TestPredict::Polgar, &TestPredict::Crapo, &TestPredict::HSE, &TestPredict::Kuster,
        &TestPredict::GLI2012, &TestPredict::GLI2012Afr, &TestPredict::GLI2012NEAsia,
        &TestPredict::GLI2012SEAsia, &TestPredict::GLI2012Other, &TestPredict::BlackHyatt,
    };
    // Pointers, because C++ has no arrays of references and the strings need not be copied.
    const CString* tests[] = {&TID_FV, &TID_SPIRO, &TID_DIFSB, &TID_FRC, &TID_BODY, &TID_RRS,
                              &TID_COMPL, &TID_MVV, &TID_BP, &TID_PIPE};
    // Unknown age: never a value computed for age 0. Unknown height (0): never one computed for a
    // clamped or zero height.
    TestPredict unknownAge(-1, 170, 70, 0);
    // Just one thing is unknown in each engine; this one has a usable age of 40 and a weight of
    // 70, so a None that replaces a number comes from the height.
    TestPredict unknownHeight(40, 0, 70, 1);
    // 29 authors, 10 tests and parameters 0 to 60 make 17690 calls for the unknown age, all on the
    // same engine, so a call must not leave anything behind that changes the next one.
    for (auto f : authors)
        for (const CString* test : tests)
            for (int p = 0; p < 61; ++p) {
                // An exact comparison is right here: NoValue has to come back unchanged, and a
                // result calculated with it as if it were a component would differ.
                EXPECT_EQ(unknownAge.Call(f, *test, p), None) << test->GetString() << " " << p;
                // Macfie's MTT and Black/Hyatt's pressures do not depend on the height.
                if (*test != TID_PIPE && !(*test == TID_FV && p == 33))
                    EXPECT_EQ(unknownHeight.Call(f, *test, p), None) << test->GetString() << " " << p;
            }
    // Ties the sweep to the engine's own notion of an unknown age: -1 must be reported as
    // UnknownAge and not be kept as some other number that merely lies below every limit.
    EXPECT_EQ(unknownAge.GetAge(), CPredict::UnknownAge);
}

TEST(PredictAuthors, DerivedValuesUseComponentsRoundedToThePrecision)
{
    // ERS MEF 50 % FVC EX for a man of 40 and 176 cm: MEF 50 5.0804, FVC EX 4.7576; with 2
    // decimals 5.08 / 4.76, with 1 decimal 5.1 / 4.8.
    TestPredict two(40, 176, 80, 1, 2);
    // 508/4.76 is 106.7227, while the unrounded components would give about 106.785, far outside
    // the tolerance of 1e-9. Both output pointers are null, so the equation must also work for a
    // caller who wants neither the SD nor the residual.
    EXPECT_NEAR(two.ECCS(TID_FV, 24, nullptr, nullptr), 100.0 * 5.08 / 4.76, 1e-9);
    // The precision is given to the constructor, so the same patient needs a second engine.
    TestPredict one(40, 176, 80, 1, 1);
    // 510/4.8 is 106.25, against 106.7227 with two decimals: the precision changes a derived
    // result visibly.
    EXPECT_NEAR(one.ECCS(TID_FV, 24, nullptr, nullptr), 100.0 * 5.1 / 4.8, 1e-9);
}

TEST(PredictAuthors, ChildrensVaUsesZapletalEvenWhenZapletalIsDisabled)
{
    // A boy of 10, for whom ECCS works out parameter 1 of TID_DIFSB with Zapletal's equation.
    TestPredict engine(10, 140, 35, 1);
    // Must come before the call. The switch governs Zapletal as an author in its own right; the
    // equation has to stay usable as a component of another author's value.
    engine.EnableAuthor(engine.FindAuthor("Zapletal"), false);
    // Starts as a plausible number, so that the None expected below has to be written by the call.
    double sd = 0;
    // 10^(2.56982·log10 140 - 5.00187) = 3.26056..., rounded 3.26; minus 140²·0.00528052805281/1000.
    EXPECT_NEAR(engine.ECCS(TID_DIFSB, 1, &sd, nullptr), 3.26 - 140.0 * 140.0 * 0.00528052805281 / 1000.0, 1e-12);
    // The value is a difference of two terms, and no SD is given for it.
    EXPECT_EQ(sd, None);
}

TEST(PredictAuthors, BlackHyattClearsTheStandardisedResidual)
{
    TestPredict engine(40, 175, 75, 1);
    // Both start at 1, so outputs left untouched would be noticed.
    double sd = 1, sr = 1;
    // (143 - 22)·0.09806 = 11.86526. Age 0 is a real age in this equation: the table expects
    // 143·0.09806 = 14.02258 for it, which is why an unknown age needs its own mark and cannot be
    // stored as 0.
    EXPECT_NEAR(engine.BlackHyatt(TID_PIPE, 2, &sd, &sr), (143 - 0.55 * 40) * 0.09806, 1e-12);
    EXPECT_EQ(sd, None);
    // The residual is cleared along with the SD, so a caller who reuses the variable for several
    // parameters does not keep the figure of an earlier one.
    EXPECT_EQ(sr, None);
}

} // namespace
