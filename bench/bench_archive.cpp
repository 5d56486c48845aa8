// Store and load of an archive of 100,000 small objects, as a long test's breaths are kept.
#include "core/Archive.h"
#include "core/Array.h"
#include "core/MemFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

class CBenchBreath : public CObject {
    DECLARE_SERIAL(CBenchBreath)
public:
    LONG m_time = 0;
    double m_volume = 0;
    double m_o2 = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_time << m_volume << m_o2;
        else
            ar >> m_time >> m_volume >> m_o2;
    }
};
IMPLEMENT_SERIAL(CBenchBreath, CObject, 1)

class CBenchBreaths : public CObArray {
public:
    ~CBenchBreaths() override
    {
        for (int i = 0; i < GetSize(); ++i)
            delete GetAt(i);
    }
};

namespace {

constexpr int kObjects = 100000;

void Fill(CBenchBreaths& breaths)
{
    for (int i = 0; i < kObjects; ++i) {
        auto* b = new CBenchBreath;
        b->m_time = i;
        b->m_volume = i * 0.01;
        b->m_o2 = 16.5;
        breaths.Add(b);
    }
}

std::vector<BYTE> Stored(CBenchBreaths& breaths)
{
    CMemFile file(1 << 20);
    {
        CArchive ar(&file, CArchive::store);
        breaths.Serialize(ar);
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

void BM_StoreObjects(benchmark::State& state)
{
    CBenchBreaths breaths;
    Fill(breaths);
    size_t size = 0;
    // One memory file for all rounds, so the figure is the archive's and not the allocator's.
    CMemFile file(1 << 20);
    for (auto _ : state) {
        file.SetLength(0);
        CArchive ar(&file, CArchive::store);
        breaths.Serialize(ar);
        ar.Close();
        size = size_t(file.GetLength());
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_StoreObjects)->Unit(benchmark::kMillisecond);

void BM_LoadObjects(benchmark::State& state)
{
    CBenchBreaths source;
    Fill(source);
    std::vector<BYTE> bytes = Stored(source);
    for (auto _ : state) {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        CBenchBreaths loaded;
        loaded.Serialize(ar);
        if (loaded.GetSize() != kObjects)
            state.SkipWithError("short load");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LoadObjects)->Unit(benchmark::kMillisecond);

// The floor under BM_LoadObjects: the same bytes read plainly, field by field with memcpy and the
// object tags skipped by their known length, into preallocated structs. The archive's figure reads
// as a ratio to this one.
void BM_PlainReadOfTheSameBytes(benchmark::State& state)
{
    CBenchBreaths source;
    Fill(source);
    std::vector<BYTE> bytes = Stored(source);
    struct Plain {
        LONG time;
        double volume, o2;
    };
    std::vector<Plain> plain(kObjects);
    constexpr size_t kFields = sizeof(LONG) + 2 * sizeof(double);
    constexpr size_t kTag = 2; // the back-reference tag of every object after the first
    auto read = [&](size_t i, size_t at) {
        std::memcpy(&plain[i].time, &bytes[at], sizeof(LONG));
        std::memcpy(&plain[i].volume, &bytes[at + sizeof(LONG)], sizeof(double));
        std::memcpy(&plain[i].o2, &bytes[at + sizeof(LONG) + sizeof(double)], sizeof(double));
    };
    // The objects end the archive; the first one's tag carries the class name, every later one is a
    // two-byte class reference.
    const size_t first = bytes.size() - size_t(kObjects - 1) * (kTag + kFields) - kFields;
    for (auto _ : state) {
        read(0, first);
        size_t at = first + kFields;
        for (size_t i = 1; i < size_t(kObjects); ++i) {
            read(i, at + kTag);
            at += kTag + kFields;
        }
        benchmark::DoNotOptimize(plain.data());
    }
    if (plain.front().time != 0 || plain.back().time != kObjects - 1)
        state.SkipWithError("the archive's layout is not the one the plain read assumes");
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainReadOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
