// Loading and storing the application's settings: 150 profile values in eight sections, the size
// of the main program's settings routine, through CWinApp's profile functions and the settings store.
#include "core/WinApp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// With eight sections and 150 values, the first six sections get 19 values each and the last two
// 18.
constexpr int kValues = 150;
const char* const kSections[] = {"Weather conditions", "Test options\\Calibration - Gas", "Test options\\Stabilisation",
                                 "Connection", "Connection\\EffortDev", "Settings", "Settings\\Advanced",
                                 "Print Config"};

struct Entry {
    const char* section;
    std::string name;
    // True for every third entry, so 50 values are stored as text and 100 as numbers.
    bool text;
};

// A settings database of its own in a temporary folder, and the application object.
struct Fixture {
    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("vamber-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Set ahead of the first profile call, so that the values go to the temporary database.
        // The member app is already constructed when this body runs.
        setenv("VAMBER_SETTINGS", (folder / "settings.db").c_str(), 1);
        app.SetRegistryKey("Kelm");
        // Entry 9, for example, is text in section 1 (9 % 8), and entry 7 is a number in section
        // 7.
        for (int i = 0; i < kValues; ++i)
            entries.push_back({kSections[i % std::size(kSections)], "Value " + std::to_string(i), i % 3 == 0});
    }
    ~Fixture()
    {
        // The store is closed before the folder holding its database is removed. The error_code
        // overload reports a failed removal without throwing out of the destructor.
        Registry::Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    CWinApp app{"Vamber"};
    std::vector<Entry> entries;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void Store(Fixture& f, int round)
{
    for (const Entry& e : f.entries) {
        if (e.text)
            f.app.WriteProfileString(e.section, e.name.c_str(), ("text " + std::to_string(round)).c_str());
        else
            f.app.WriteProfileInt(e.section, e.name.c_str(), round);
    }
}

void BM_StoreProfile(benchmark::State& state)
{
    Fixture& f = Shared();
    int round = 0;
    // The round rises before each pass, so within a run no pass writes the same values as the one
    // before.
    for (auto _ : state)
        Store(f, ++round);
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StoreProfile)->Unit(benchmark::kMillisecond);

void BM_LoadProfile(benchmark::State& state)
{
    Fixture& f = Shared();
    // Every entry is stored first, so the reads find values instead of defaults even when this
    // benchmark runs alone.
    Store(f, 1);
    // Using every result keeps the reads from being optimised away: with round 1 a pass adds 50
    // texts of 6 characters and 100 ones, 400 in all.
    long long sum = 0;
    for (auto _ : state) {
        for (const Entry& e : f.entries) {
            if (e.text)
                sum += f.app.GetProfileString(e.section, e.name.c_str(), "").GetLength();
            else
                sum += f.app.GetProfileInt(e.section, e.name.c_str(), 0);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond);

} // namespace
