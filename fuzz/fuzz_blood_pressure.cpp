// Feeds arbitrary bytes to the blood-pressure monitor's report decoders, as one read of the line
// brings them (up to the report's 28 bytes, fewer when the monitor falls silent). A report taken
// as a result must be a full one whose value fields are blanks and digits; the start-up check must
// take only a full "INITR" report.
#include "measure/unit/BloodManometer.h"

#include "FuzzExpect.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Blanks and then at least one digit in the three characters at 'at'.
bool IsField(const uint8_t* report, int at)
{
    const std::string field(reinterpret_cast<const char*>(report + at), 3);
    const size_t digits = field.find_first_not_of(' ');
    return digits != std::string::npos && field.find_first_not_of("0123456789", digits) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(CBloodManometer::kReportLength))
        return 0;
    const CString report(reinterpret_cast<const char*>(data), int(size));
    int systolic = -1, diastolic = -1, pulse = -1;
    if (CBloodManometer::DecodeResult(report, systolic, diastolic, pulse)) {
        Expect(size == size_t(CBloodManometer::kReportLength) && data[7] != '?', "a short or empty report taken");
        Expect(IsField(data, 9) && IsField(data, 16) && IsField(data, 23), "a damaged value field taken");
        for (int value : {systolic, diastolic, pulse})
            Expect(value >= 0 && value <= 999, "a value beyond three digits");
    } else {
        Expect(systolic == 0 && diastolic == 0 && pulse == 0, "a refused report left values behind");
    }
    if (CBloodManometer::IsInitReport(report))
        Expect(size == size_t(CBloodManometer::kReportLength) && std::memcmp(data, "INITR", 5) == 0,
               "a start-up report taken that is none");
    return 0;
}
