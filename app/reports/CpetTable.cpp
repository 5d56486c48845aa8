#include "reports/CpetTable.h"

#include "measure/rows/CardiacEstimate.h"
#include "predict/PredictTorviParams.h"

#include "documents/ReportFonts.h"
#include "documents/VamberDoc.h"

#include <array>
#include <cmath>

namespace {

constexpr int Derived = -1;
constexpr int P_HR = 4, P_VE = 6, P_VO2 = 14;
constexpr std::array<int, CCpetTable::Rows> RowParams = {
    17, 14, 15, 19, 4, 16, 43, 44, Derived, 6, 13, 3, Derived, 33, 32,
    22, 23, 29, 7, Derived, Derived, Derived, Derived, Derived, Derived, 28, 30, 31, 45, 46,
};
// The heart-rate reserve that the report names as the lower limit of normal, in 1/min.
constexpr int NormalHeartRateReserve = 15;
const CString Dashes = CReportFonts::Missing;

// A value of a rest, AT, peak or max cell: not there or not positive is "----".
CString Shown(double v, const char* format) { return CReportFonts::Positive(format, v); }

// 100 a / b when both are positive, else 'otherwise'.
CString Ratio(double a, double b, const CString& otherwise)
{
    return a > 0 && b > 0 ? CReportFonts::Percent("%.2f", a, b) : otherwise;
}

// v / divisor, the no-value marker when either is not there or the divisor is 0.
double Per(double v, double divisor)
{
    return v == NO_VALUE || divisor <= 0 ? NO_VALUE : v / divisor;
}

CString ShortName(int p) { return COnLineParam(p).GetName(); }

} // namespace

CCpetTable::CCpetTable(const Inputs& in) : m_in(in)
{
    for (int row = 1; row <= Rows; ++row)
        if (RowParam(row) != Derived)
            FillParamRow(row, RowParam(row));
    FillHeartRateReserve();
    FillBreathingReserve();
    FillCardiacRows();
}

int CCpetTable::RowParam(int row) { return RowParams[size_t(row - 1)]; }

double CCpetTable::Predicted(const CString& name) const
{
    return m_in.predicted ? m_in.predicted->FindValue(name) : NO_VALUE;
}

void CCpetTable::FillParamRow(int row, int p)
{
    const char* format = p == P_HR ? "%.0f" : "%.2f";
    const double r = m_in.rest[p], t = m_in.at[p], pk = m_in.peak[p], m = m_in.max[p];
    At(row, REST) = Shown(r, format);
    At(row, PEAK) = Shown(pk, format);
    At(row, MAX) = Shown(m, format);
    At(row, PEAK_MAX) = Ratio(pk, m, CString());
    if (m_in.atSet)
        At(row, AT) = Shown(t, format);
    const double v = Predicted(ShortName(p));
    if (v == NO_VALUE)
        return;
    // A share of a value that was not measured, or of a predicted value that is not positive, is
    // no 0 %: it prints "----" like the value itself.
    At(row, PRED) = Shown(v, format);
    At(row, MAX_PRED) = Ratio(m, v, Dashes);
    At(row, PEAK_PRED) = Ratio(pk, v, Dashes);
    At(row, REST_PRED) = Ratio(r, v, Dashes);
    if (m_in.atSet)
        At(row, AT_PRED) = Ratio(t, v, Dashes);
}

void CCpetTable::FillHeartRateReserve()
{
    At(HR_RESERVE, PRED).Format("< %d", NormalHeartRateReserve);
    const double h = Predicted(ShortName(P_HR));
    if (h == NO_VALUE)
        return;
    // The predicted maximal heart rate less the one reached, in whole beats toward zero; a heart
    // rate that was not measured leaves no reserve.
    const auto reserve = [h](double hr) {
        CString text = Dashes;
        if (hr > 0 && h > 0 && std::isfinite(h - hr))
            text.Format("%d", int(std::trunc(h - hr)));
        return text;
    };
    At(HR_RESERVE, REST) = reserve(m_in.restMax[P_HR]);
    if (m_in.atSet)
        At(HR_RESERVE, AT) = reserve(m_in.at[P_HR]);
    At(HR_RESERVE, PEAK) = reserve(m_in.peak[P_HR]);
    At(HR_RESERVE, MAX) = reserve(m_in.maxMax[P_HR]);
}

void CCpetTable::FillBreathingReserve()
{
    if (m_in.mvv == NO_VALUE)
        return; // the spirometry program left neither MVV nor FEV1
    // Negative when the peak ventilation exceeded the MVV: the physician must see it.
    const double reserve = CVamberDoc::BreathingReserve(m_in.mvv, m_in.peak[P_VE]);
    At(BREATHING_RESERVE, PEAK) = CReportFonts::Value("%.2f", reserve);
}

void CCpetTable::FillCardiacRows()
{
    struct Moment {
        int column;
        double vo2, hr;
        bool there;
    };
    const Moment moments[] = {
        {REST, m_in.rest[P_VO2], m_in.rest[P_HR], true},
        {AT, m_in.at[P_VO2], m_in.at[P_HR], m_in.atSet},
        {PEAK, m_in.peak[P_VO2], m_in.peak[P_HR], true},
        {MAX, m_in.max[P_VO2], m_in.max[P_HR], true},
    };
    // Rows AV_DIFFERENCE..CI, by moment column (REST..MAX).
    double values[6][5];
    for (const Moment& m : moments) {
        CardiacEstimate e{NO_VALUE, NO_VALUE, NO_VALUE};
        double hr = NO_VALUE;
        if (m.there) {
            e = EstimateCardiac(m.vo2, m.hr, m_in.peak[P_VO2]);
            hr = m.hr > 0 ? m.hr : NO_VALUE;
        }
        const double column[6] = {e.avDifference,
                                  e.co,
                                  e.sv,
                                  Per(hr, m_in.bodySurface),
                                  Per(e.sv, m_in.bodySurface),
                                  Per(e.co, m_in.bodySurface)};
        for (int i = 0; i < 6; ++i) {
            values[i][m.column] = column[i];
            At(AV_DIFFERENCE + i, m.column) = Shown(column[i], "%.2f");
        }
    }
    for (int i = 0; i < 6; ++i)
        At(AV_DIFFERENCE + i, PEAK_MAX) = Ratio(values[i][PEAK], values[i][MAX], Dashes);

    struct PredictedRow {
        int row;
        const char* name;
    };
    for (const PredictedRow& p : {PredictedRow{CO, "CO"}, {SV, "SV"}, {SVI, "SVI"}, {CI, "CI"}}) {
        const double v = Predicted(p.name);
        const double* row = values[p.row - AV_DIFFERENCE];
        At(p.row, PRED) = Shown(v, "%.2f");
        At(p.row, PEAK_PRED) = Ratio(row[PEAK], v, Dashes);
        At(p.row, REST_PRED) = Ratio(row[REST], v, Dashes);
        At(p.row, AT_PRED) = Ratio(row[AT], v, Dashes);
        At(p.row, MAX_PRED) = Ratio(row[MAX], v, Dashes);
    }
}
