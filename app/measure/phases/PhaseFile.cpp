/*
 * Moves phase lists through a CArchive and whole phase files between disk and a PhaseFile. Both
 * file functions build the complete result aside, in a CMemFile when writing and in a local copy
 * when reading, and hand it over as the last step. The two list functions carry the phases for
 * them, after a header of kind and way.
 */
#include "measure/phases/PhaseFile.h"

#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MemFile.h"

#include <memory>

void ReadPhaseList(CArchive& ar, std::vector<CPhase>& list)
{
    const DWORD_PTR count = ar.ReadCount();
    std::vector<CPhase> read;
    for (DWORD_PTR i = 0; i < count; ++i) {
        // The unique_ptr frees each object once its copy is in the vector, and also when the wrong
        // class makes the next check throw.
        std::unique_ptr<CObject> object(ar.ReadOwnedObject(RUNTIME_CLASS(CPhase)));
        auto* phase = DYNAMIC_DOWNCAST(CPhase, object.get());
        if (!phase)
            AfxThrowArchiveException(CArchiveException::badClass);
        read.push_back(*phase);
    }
    list = std::move(read);
}

void WritePhaseList(CArchive& ar, const std::vector<CPhase>& list)
{
    ar.WriteCount(list.size());
    for (const CPhase& phase : list)
        ar.WriteObject(&phase);
}

bool WritePhaseFile(const CString& path, const PhaseFile& file)
{
    // The archive goes to memory first so that a failure midway never leaves half a file.
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store, 4096);
        ar << LONG(file.kind) << LONG(file.way);
        WritePhaseList(ar, file.phases);
        // Closing flushes the archive's buffer, so the length taken below covers all bytes.
        ar.Close();
    }
    const auto size = size_t(memory.GetLength());
    std::vector<BYTE> bytes(size);
    memory.SeekToBegin();
    if (memory.Read(bytes.data(), UINT(size)) != size)
        return false;
    return FileSystem::WriteFileAtomic(path, bytes.data(), size) != FALSE;
}

bool ReadPhaseFile(const CString& path, int wantedKind, PhaseFile& file)
{
    CFile input;
    if (!input.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    // Starting from the caller's values keeps the way for a ".phs" file, which stores none.
    PhaseFile read = file;
    read.phases.clear();
    try {
        CArchive ar(&input, CArchive::load, 4096);
        if (path.Right(4) == ".phs") {
            read.kind = wantedKind;
        } else {
            LONG kind = 0, way = 0;
            ar >> kind >> way;
            if (kind != PHASE_FILE_RUN && kind != PHASE_FILE_BIKE)
                AfxThrowArchiveException(CArchiveException::badSchema);
            read.kind = kind;
            read.way = way;
        }
        // A wantedKind that is neither constant matches both kinds, so the list is then read
        // whatever the header says.
        const bool wrongKind = (read.kind == PHASE_FILE_RUN && wantedKind == PHASE_FILE_BIKE) ||
                               (read.kind == PHASE_FILE_BIKE && wantedKind == PHASE_FILE_RUN);
        if (!wrongKind)
            ReadPhaseList(ar, read.phases);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    file = std::move(read);
    return true;
}
