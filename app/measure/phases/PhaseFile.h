// Phase-programme files: ".pht" (running), ".phb" (bicycle) and the older ".phs". A file is one
// archive: the kind (0 running, 1 bicycle) and the treadmill load way as 32-bit integers, then the
// phase list (a count, then each CPhase by object tag and body); ".phs" holds the list alone.
#pragma once

#include "measure/phases/Phase.h"

#include <vector>

class CArchive;

enum : int { PHASE_FILE_RUN = 0, PHASE_FILE_BIKE = 1 };

// A phase list as the phase data and the files keep it. Reading replaces 'list' only when the
// whole list was read; a damaged list throws the archive's exception.
void ReadPhaseList(CArchive& ar, std::vector<CPhase>& list);
void WritePhaseList(CArchive& ar, const std::vector<CPhase>& list);

struct PhaseFile {
    int kind = PHASE_FILE_RUN;
    int way = 0;
    std::vector<CPhase> phases;
};

// Writes 'file' to 'path' (replacing it whole, or leaving an existing file untouched on failure);
// false when it cannot be written.
bool WritePhaseFile(const CString& path, const PhaseFile& file);
// Reads 'path'; a name ending in ".phs" is the older layout, whose kind is taken as 'wantedKind' and
// whose way stays 'file.way'. With a kind other than the one wanted, only kind and way are read.
// False (with 'file' as it was) when the file cannot be opened or is damaged: a kind other than
// running or bicycle, or a phase that is no phase (CPhase::Serialize).
bool ReadPhaseFile(const CString& path, int wantedKind, PhaseFile& file);
