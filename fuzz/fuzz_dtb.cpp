// Loads arbitrary bytes as a record of the database link, the way a reply of the patient-database
// program is read: the first byte picks the record class the reader expects, the rest is the
// archive. A load either succeeds or throws a CArchiveException, with nothing leaked; a loaded
// record stores and loads again to the very same bytes.
#include "DtbChart.h"
#include "DtbCharts.h"
#include "DtbIspaPhase.h"
#include "DtbIspaTest.h"
#include "DtbObArray.h"
#include "DtbParam.h"
#include "DtbParams.h"
#include "DtbPatient.h"
#include "DtbTest.h"
#include "DtbTestInfo.h"
#include "DtbTests.h"

#include "core/Archive.h"
#include "core/MemFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace {

const CRuntimeClass* const kRecordClasses[] = {
    RUNTIME_CLASS(CDtbPatient), RUNTIME_CLASS(CDtbTest),     RUNTIME_CLASS(CDtbTests),     RUNTIME_CLASS(CDtbParams),
    RUNTIME_CLASS(CDtbParam),   RUNTIME_CLASS(CDtbCharts),   RUNTIME_CLASS(CDtbChart),     RUNTIME_CLASS(CDtbTestInfo),
    RUNTIME_CLASS(CDtbIspaTest), RUNTIME_CLASS(CDtbIspaPhase), RUNTIME_CLASS(CDtbObArray),
};

std::unique_ptr<CObject> Load(const BYTE* data, size_t size, const CRuntimeClass* recordClass)
{
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    return std::unique_ptr<CObject>(ar.ReadOwnedObject(recordClass));
}

std::vector<BYTE> Store(const CObject& record)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << &record;
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_dtb: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const CRuntimeClass* recordClass = kRecordClasses[data[0] % std::size(kRecordClasses)];
    std::unique_ptr<CObject> record;
    try {
        record = Load(data + 1, size - 1, recordClass);
    } catch (CArchiveException* e) {
        e->Delete();
        return 0;
    }
    if (!record)
        return 0;
    if (!record->IsKindOf(recordClass))
        Fail("a record of another class was accepted");
    const std::vector<BYTE> stored = Store(*record);
    try {
        std::unique_ptr<CObject> again = Load(stored.data(), stored.size(), recordClass);
        if (!again || Store(*again) != stored)
            Fail("a stored record does not load back to the same bytes");
    } catch (CArchiveException* e) {
        e->Delete();
        Fail("a stored record does not load back");
    }
    return 0;
}
