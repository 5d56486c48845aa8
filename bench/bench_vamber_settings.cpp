// Vamber's whole settings routine: one full load (as at the start and at every new test) and one
// full store (after every changed option), on a settings database of its own.
#include "core/Registry.h"
#include "application/VamberApp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Fixture {
    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("vamber-bench-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        setenv("VAMBER_SETTINGS", (folder / "settings.db").c_str(), 1);
        app.SetRegistryKey("Kelm");
        app.SerialSettings(TRUE); // every value exists from here on
    }
    ~Fixture()
    {
        Registry::Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    CVamberApp app;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_LoadAllSettings(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.app.SerialSettings(TRUE);
    benchmark::DoNotOptimize(f.app.m_nPressure.load());
}
BENCHMARK(BM_LoadAllSettings)->Unit(benchmark::kMillisecond);

void BM_StoreAllSettings(benchmark::State& state)
{
    Fixture& f = Shared();
    int round = 0;
    for (auto _ : state) {
        // A changed value each round, as after an option sheet.
        f.app.m_nTestViewStep = ++round % 300;
        f.app.SerialSettings(FALSE);
    }
}
BENCHMARK(BM_StoreAllSettings)->Unit(benchmark::kMillisecond);

} // namespace
