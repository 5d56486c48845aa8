// Reads arbitrary bytes as a phase-programme file: the first byte picks the file's name (".pht",
// ".phb" or the older ".phs") and the kind the reader wants, the rest is the file. A file is either
// refused, with the programme the caller held left as it was, or read whole: then its kind is
// running or bicycle, every phase is one a driver can be given (a length of time, a finite grade and
// speed), and its phases stored again load back to the very same phases.
#include "FuzzArchive.h"
#include "FuzzFiles.h"

#include "measure/phases/PhaseFile.h"

#include "core/Exceptions.h"

#include <cmath>
#include <vector>

namespace {

const char* const kNames[] = {"programme.pht", "programme.phb", "programme.phs"};

void Fail(const char* what) { FuzzFiles::Fail("fuzz_phase_file", what); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* name = kNames[data[0] % 3];
    const int wantedKind = (data[0] >> 2) % 2 ? PHASE_FILE_BIKE : PHASE_FILE_RUN;
    const CString path(FuzzFiles::Write(name, data + 1, size - 1).c_str());

    // What the caller held before: one phase, a way of 7.
    PhaseFile file;
    file.way = 7;
    file.phases.emplace_back();
    if (!ReadPhaseFile(path, wantedKind, file)) {
        if (file.way != 7 || file.phases.size() != 1)
            Fail("a refused file changed the programme");
        return 0;
    }
    if (file.kind != PHASE_FILE_RUN && file.kind != PHASE_FILE_BIKE)
        Fail("a file of no known kind was read as good");
    for (const CPhase& phase : file.phases)
        if (!std::isfinite(phase.m_dStartGrade) || !std::isfinite(phase.m_dStartSpeed) ||
            !std::isfinite(phase.m_dEndGrade) || !std::isfinite(phase.m_dEndSpeed) || phase.GetSeconds() < 0)
            Fail("a phase no driver can be given was read as good");

    // The programme as read, stored as a file stores its list, loads back to the same list.
    const std::vector<BYTE> stored = FuzzArchive::Store([&](CArchive& ar) { WritePhaseList(ar, file.phases); });
    std::vector<CPhase> again;
    try {
        FuzzArchive::Load(stored, [&](CArchive& ar) { ReadPhaseList(ar, again); });
    } catch (CArchiveException* e) {
        e->Delete();
        Fail("a programme read as good does not load back");
    }
    if (FuzzArchive::Store([&](CArchive& ar) { WritePhaseList(ar, again); }) != stored)
        Fail("a programme read as good loads back as another");
    return 0;
}
