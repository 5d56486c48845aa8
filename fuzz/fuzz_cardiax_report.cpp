// Reads arbitrary bytes as the measurement report that Cardiax puts on the clipboard, as Tombel
// takes it: the [Globals] values and the [Params] rows. Whatever the text, every value kept is a
// number (finite) and every selection word reads a value or 0.
#include "FuzzFiles.h"

#include "CardiaxReport.h"

#include <cmath>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCardiaxReport report;
    report.ParseReport(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int wave = 0; wave < CTombelSlot::WaveCount; ++wave)
        for (int lead = 0; lead < CTombelSlot::LeadCount; ++lead)
            if (!std::isfinite(report.GetSlotValue(CTombelSlot::Word(wave, lead))))
                FuzzFiles::Fail("fuzz_cardiax_report", "a wave value that is no number was kept");
    // Words out of range read 0.
    if (report.GetSlotValue(CTombelSlot::Empty) != 0.0f || report.GetSlotValue(CTombelSlot::Word(CTombelSlot::WaveCount, 0)) != 0.0f)
        FuzzFiles::Fail("fuzz_cardiax_report", "a word that names no value read one");
    return 0;
}
