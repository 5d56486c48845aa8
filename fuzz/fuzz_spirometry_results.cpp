// Reads arbitrary bytes as the spirometry program's results file "totorvi.csv", as the flow-volume
// charts take it. A file is refused (no values, no loop) or read: then every value is a number
// (finite, or the mark of no value), the loop has a flow for each volume and at most MaxPoints
// points, and its smallest and largest volume bound every point.
#include "FuzzFiles.h"

#include "views/SpirometryResults.h"

#include <cmath>
#include <string_view>

namespace {

void Fail(const char* what) { FuzzFiles::Fail("fuzz_spirometry_results", what); }

bool IsValue(double value) { return value == NO_VALUE || std::isfinite(value); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSpirometryResults results;
    if (!results.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (results.m_dIC != NO_VALUE || results.m_dERV != NO_VALUE || results.m_dTLC != NO_VALUE ||
            !results.m_volumes.empty() || !results.m_flows.empty())
            Fail("a refused file left values");
        return 0;
    }
    if (!IsValue(results.m_dIC) || !IsValue(results.m_dERV) || !IsValue(results.m_dTLC))
        Fail("a value that is no number was read as good");
    if (results.m_volumes.size() != results.m_flows.size() || results.m_volumes.size() > CSpirometryResults::MaxPoints)
        Fail("a loop of unequal or too many points was read");
    for (size_t i = 0; i < results.m_volumes.size(); ++i) {
        if (!std::isfinite(results.m_volumes[i]) || !std::isfinite(results.m_flows[i]))
            Fail("a loop point that is no number was read as good");
        if (results.m_volumes[i] < results.m_dMinVolume || results.m_volumes[i] > results.m_dMaxVolume)
            Fail("a loop point lies outside the loop's volumes");
    }
    return 0;
}
