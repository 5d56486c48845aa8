// CCpetTable: the cells of the CPET parameter table of the printed report: 30 exercise parameters
// in ten columns (rest, AT, peak, max, predicted and five percentages), most of them one online
// parameter as the evaluation reduces it, and four derived rows: the heart-rate reserve, the
// breathing reserve and the cardiac values estimated from the O2 uptake. A value that is not there
// or not positive prints "----"; so does every share of such a value and every quotient whose
// divisor is 0: a cell never shows a number that was not computed.
#pragma once

#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParam.h"

#include "core/String.h"

class CPredictTorviParams;

class CCpetTable {
public:
    static constexpr int Rows = 30;
    static constexpr int Columns = 10;
    enum Column { REST = 1, AT, PEAK, MAX, PRED, MAX_PRED, PEAK_MAX, PEAK_PRED, REST_PRED, AT_PRED };

    // What the table is made of, each array by online parameter index.
    struct Inputs {
        double rest[ONLINE_PARAM_COUNT] = {};    // means of the rest rows
        double at[ONLINE_PARAM_COUNT] = {};      // the AT mark's row, when atSet
        double peak[ONLINE_PARAM_COUNT] = {};    // maxima of the exercise rows
        double max[ONLINE_PARAM_COUNT] = {};     // means of the last 30 s of the last stage
        double restMax[ONLINE_PARAM_COUNT] = {}; // maxima of the rest rows
        double maxMax[ONLINE_PARAM_COUNT] = {};  // maxima of the last 30 s of the last stage
        bool atSet = false;
        const CPredictTorviParams* predicted = nullptr; // may be null
        double mvv = NO_VALUE;                   // L/min
        double bodySurface = 0;                  // m2 (DuBois), 0 when unknown
    };

    explicit CCpetTable(const Inputs& in);

    // The text of a cell, row 1..30, column 1..10; empty cells are empty texts.
    const CString& Cell(int row, int column) const { return m_cells[row - 1][column - 1]; }
    // The online parameter that row 1..30 shows, -1 for the derived rows.
    static int RowParam(int row);
    // Row numbers of the derived rows.
    static constexpr int HR_RESERVE = 9, BREATHING_RESERVE = 13, AV_DIFFERENCE = 20, CO = 21, SV = 22, HI = 23,
                         SVI = 24, CI = 25;

private:
    void FillParamRow(int row, int p);
    void FillHeartRateReserve();
    void FillBreathingReserve();
    void FillCardiacRows();
    double Predicted(const CString& name) const;
    CString& At(int row, int column) { return m_cells[row - 1][column - 1]; }

    Inputs m_in;
    CString m_cells[Rows][Columns];
};
