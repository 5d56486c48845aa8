// The row computation on a synthetic 60-minute exercise test of about 3,000 breaths: a full
// recalculation at every averaging interval, and adding one breath to a long test.
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/TimeBase.h"
#include "application/VamberApp.h"

#include "LongTest.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

CSample ToSample(const SimBreath& b)
{
    double record[SimBreath::RecordSize];
    b.ToRecord(record);
    return CSample(record);
}

struct BenchApp {
    BenchApp()
    {
        app.m_dVolumeCoefEx = 1.0;
        app.m_nState = VS_RESULTS;
    }
    CVamberApp app;
};

void Fill(CFullBreathMap& map, const std::vector<SimBreath>& breaths, size_t count)
{
    map.SetConditions(1014, 22, 75, 178);
    for (size_t i = 0; i < count; ++i) {
        CSample s = ToSample(breaths[i]);
        map.AddSample(s);
    }
}

void BM_FullRecalculation(benchmark::State& state)
{
    BenchApp app;
    const std::vector<SimBreath> breaths = LongTest();
    CFullBreathMap map;
    Fill(map, breaths, breaths.size());
    CDWordArray phases;
    for (std::uint32_t d : LongTestGenerator().PhaseDurations())
        phases.Add(d);
    map.SetPhaseTimes(phases);
    const int interval = AverageIndexToSeconds(int(state.range(0)));
    for (auto _ : state) {
        map.SetInterval(interval);
        benchmark::DoNotOptimize(map.GetSize());
    }
    state.counters["breaths"] = double(breaths.size());
    state.counters["rows"] = double(map.GetSize());
}
BENCHMARK(BM_FullRecalculation)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The cost of one more breath at the end of a test of the given length: each pass adds the next
// breath; after a batch the test is built again to its length (outside the timing).
void BM_AddBreath(benchmark::State& state)
{
    BenchApp app;
    app.app.m_nState = 0; // recorded live
    const std::vector<SimBreath> breaths = LongTest();
    constexpr size_t Batch = 50;
    const size_t length = std::min(size_t(state.range(0)), breaths.size() - Batch);
    auto map = std::make_unique<CFullBreathMap>();
    Fill(*map, breaths, length);
    size_t next = length;
    for (auto _ : state) {
        if (next == length + Batch) {
            state.PauseTiming();
            map = std::make_unique<CFullBreathMap>();
            Fill(*map, breaths, length);
            next = length;
            state.ResumeTiming();
        }
        CSample s = ToSample(breaths[next++]);
        benchmark::DoNotOptimize(map->AddSample(s));
    }
}
BENCHMARK(BM_AddBreath)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace
