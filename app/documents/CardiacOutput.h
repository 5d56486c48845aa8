// CCardiacOutput: the 31 values of a cardiac-output test by CO2 rebreathing, with their predicted
// values, from the per-breath result rows of the full breath map: the stable breaths before the
// chosen rebreathing phase give the arterial side, the end of the phase the mixed-venous CO2.
//
// A value that cannot be computed (its divisor is 0, the blood values are not known, or no SpO2 was
// measured) holds the no-value marker, never an infinity or a figure computed from zeros.
#pragma once

#include <array>
#include <functional>
#include <vector>

class CCardiacOutput {
public:
    static constexpr int kValueCount = 31;
    using Values = std::array<double, kValueCount>;

    // Catalogue indices of the row values read.
    enum Param {
        P_BF = 3, P_HR = 4, P_VE = 6, P_RER = 7, P_TV = 13, P_VCO2 = 15, P_LOAD = 19, P_FECO2 = 21,
        P_FETCO2 = 27, P_SPO2 = 28,
    };
    // Rows (0-based) of the values that the blood values feed: PaO2, Hb, pH, T, CaO2, P(A-a)O2.
    static constexpr int kBloodRows[] = {2, 3, 4, 5, 14, 27};
    // The inspired O2 fraction of room air.
    static constexpr double kFiO2 = 0.209;

    struct Input {
        std::function<double(int row, int param)> value; // a row's catalogue value
        int pressureMmHg = 0;
        double height = 0;      // cm, of the test conditions
        double weight = 0;      // kg, of the test conditions
        double temperature = 0; // body, degrees C
        double pH = 0;          // arterial
        double hb = 0;          // g/100 mL
        int firstRow = 0;       // row of the last breath before the chosen phase
        int lastRow = 0;        // row of the phase's last breath
        int previousRow = 0;    // row of the previous phase's last breath, 0 for the first phase
        int age = 0;            // patient, whole years
        double patientHeight = 0; // cm
        double patientWeight = 0; // kg
    };

    explicit CCardiacOutput(const Input& input) : m_in(input) {}

    // Computes every value; the results and their predictions by report row.
    void Compute();
    const Values& GetResults() const { return m_results; }
    const Values& GetPredicted() const { return m_predicted; }

    // T, pH and Hb were entered for this test (a reopened file does not keep them).
    static bool AreBloodValuesKnown(double temperature, double pH, double hb);
    // PO2 (mmHg) of a haemoglobin O2 saturation (%) by the dissociation table.
    static double PO2FromSO2(double so2);

private:
    // Mean of a catalogue value over the stability rows, 0 without any.
    double Mean(int param) const;

    Input m_in;
    std::vector<int> m_stable; // the stability rows
    Values m_results{};
    Values m_predicted{};
};
