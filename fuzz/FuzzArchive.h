// For the targets that check a reader by writing back what it read: an archive stored to memory,
// and loaded from bytes.
#pragma once

#include "core/Archive.h"
#include "core/MemFile.h"

#include <functional>
#include <vector>

namespace FuzzArchive {

inline std::vector<BYTE> Store(const std::function<void(CArchive&)>& body)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        body(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// Runs body on an archive over a copy of the bytes; archive exceptions reach the caller.
inline void Load(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& body)
{
    std::vector<BYTE> copy(bytes);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    body(ar);
}

} // namespace FuzzArchive
