// CSpirometryResults: what the flow-volume charts take from the spirometry program's results file
// "totorvi.csv" (tab-separated lines): IC, ERV (or VC MAX - IC), TLC, and the maximal loop of the
// [PlotFV] section as volume/flow points, with the smallest and largest loop volume.
//
// Numbers are read the same in every locale, with '.' or ',' as the decimal point; a field ends at
// a tab, CR, LF or the end of the text and is taken whatever its length. A loop line that is not
// two numbers, or a loop of more than MaxPoints points, makes the whole file malformed.
#pragma once

#include "measure/rows/NoValue.h"

#include <string_view>
#include <vector>

class CSpirometryResults {
public:
    static constexpr size_t MaxFileSize = 1024 * 1024;
    static constexpr size_t MaxPoints = 20000;

    // FALSE (and no values) when the text is malformed.
    bool Parse(std::string_view text);

    double m_dIC = NO_VALUE;
    double m_dERV = NO_VALUE;
    double m_dTLC = NO_VALUE;
    std::vector<double> m_volumes;
    std::vector<double> m_flows;
    double m_dMinVolume = 100.0;
    double m_dMaxVolume = 0.0;

    // The number in a field, or NO_VALUE when the field is empty or not a finite number.
    static double ParseNumber(std::string_view field);
    // Field 'index' (0 = the key) of the first line that begins with 'key'; empty when none.
    static std::string_view FindField(std::string_view text, std::string_view key, int index);

private:
    bool ParseLoop(std::string_view text);
};
