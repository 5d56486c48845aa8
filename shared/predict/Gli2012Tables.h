// The GLI-2012 equations as published: for each sex and each of the five modelled parameters, the
// coefficients of M, S and L and the Lspline, Mspline and Sspline values by age, from 3 years in
// steps of a quarter year. They are read at run time from a file in the layout of the published
// lookup table and checked before use: a table that is missing, has the wrong number of rows, an age
// out of step, a bad number, coefficients that change from row to row or differ from the published
// equation, or a row that differs from the published one is refused, so that no predicted value is
// ever computed from it.
#pragma once

#include "core/String.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

class CGli2012Tables {
public:
    enum Set { FEV1, FVC, FEV1FVC, FEF2575, FEF75, SetCount };

    struct Spline {
        double L = 0.0;
        double M = 0.0;
        double S = 0.0;
    };

    // M = exp(M·(1, ln H, ln A, AfrAm, NEAsia, SEAsia, Other) + Mspline),
    // S = exp(S·(1, ln A, AfrAm, NEAsia, SEAsia, Other) + Sspline), L = L·(1, ln A) + Lspline.
    struct Coefficients {
        double M[7] = {};
        double S[6] = {};
        double L[2] = {};
        bool operator==(const Coefficients&) const = default;
    };

    // Reads the tables from a CSV file with the columns of the published lookup table (at least
    // sex, f, a0..a6, p0..p5, q0, q1, agebound, l0, m0 and s0; other columns and other parameters
    // are ignored). Replaces what was loaded before. Returns true when all ten tables are usable;
    // the reasons why any is not are in GetProblems().
    bool Load(const std::string& hostPath);
    // The same from the text of such a file; name tells where the text came from in the problems.
    bool Parse(std::istream& in, const std::string& name);

    bool IsUsable(bool male, Set set) const;
    // Spline values of the row whose age equals age exactly; all zero when there is none. Ask
    // IsUsable first: a table that failed its checks still answers here.
    Spline Find(bool male, Set set, double age) const;
    // The equation's coefficients (all zero when the table has no rows).
    const Coefficients& GetCoefficients(bool male, Set set) const { return At(male, set).coefficients; }
    // One line per problem found by the last Load; empty when every table is usable.
    const CString& GetProblems() const { return m_problems; }

    static int RowCount(Set set);
    static const char* SetName(Set set);
    // The published lookup table file that the library carries, byte for byte.
    static std::string_view ShippedFile();

private:
    struct Row {
        double age;
        Spline spline;
    };
    struct Table {
        std::vector<Row> rows;
        Coefficients coefficients; // of the first row
        bool damaged = false;      // a value that is not a number
        bool mixed = false;        // a row with other coefficients than the first
        bool usable = false;
    };

    void Clear();
    void AddProblem(const std::string& text);
    void Check(bool male, Set set);
    bool CheckCoefficients(bool male, Set set);
    Table& At(bool male, Set set) { return m_tables[male ? 0 : 1][set]; }
    const Table& At(bool male, Set set) const { return m_tables[male ? 0 : 1][set]; }

    Table m_tables[2][SetCount];
    CString m_problems;
};
