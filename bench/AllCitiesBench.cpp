// The all-cities table (301 cities, the best tilt searched for each, both methods, the CSV
// text) against its floor in the same run: the bare arithmetic of the same cities at a fixed
// tilt (the 12 tilted months, the smallest, method two's panel power). A third measurement adds
// reading the reference tables, as the command line does before the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sizing/CitySites.h"
#include "sizing/TiltedSunshine.h"
#include "store/ConnectionManager.h"
#include "store/DeliveredDatabase.h"
#include "store/UDMSuntime.h"

namespace {

constexpr int kFixedTilt = 35;

// The delivered database, built once into a scratch folder.
const std::string& DatabasePath() {
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "solvane-bench-cities";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "tmpData.db").string();
        CreateDeliveredDatabase(file, std::string(SOLVANE_SOURCE_DIR) + "/data");
        return file;
    }();
    return path;
}

std::vector<CitySite> LoadSites() {
    ConnectionManager connections;
    connections.SetConnectionString(ConnectionManager::kDefaultDefinition,
                                    ConnectionManager::SqliteConnectionString(DatabasePath()));
    TDMSuntime module(connections);
    module.dtMaster.Open();
    module.dtLocations.Open();
    module.dtLocations.SetIndexFieldNames("location_id");
    module.OpenMonths();
    return CitySites(module);
}

SizingEntries PanelDefaults() {
    SizingEntries entries;
    entries.loadPower = 30;
    entries.workTime = 8;
    entries.workVoltage = "24";
    entries.rainDays = "4";
    entries.vDeep = "70";
    entries.chDays = "3";
    entries.radiance = "1";
    return entries;
}

void BM_AllCitiesTable(benchmark::State& state) {
    const std::vector<CitySite> sites = LoadSites();
    const SizingEntries base = PanelDefaults();
    for (auto _ : state) {
        std::ostringstream out;
        WriteAllCitiesTable(sites, base, out);
        benchmark::DoNotOptimize(out.str());
    }
    state.counters["cities"] = static_cast<double>(sites.size());
}
BENCHMARK(BM_AllCitiesTable)->Unit(benchmark::kMillisecond);

// Floor: the same cities' tilted months at one tilt and method two's power, nothing else.
void BM_AllCitiesFloor(benchmark::State& state) {
    const std::vector<CitySite> sites = LoadSites();
    for (auto _ : state) {
        double sum = 0;
        for (const CitySite& site : sites) {
            if (!site.months || !site.latitude) continue;
            const auto months = TiltedSunshine(*site.months, *site.latitude).At(kFixedTilt);
            const double design = *std::min_element(months.begin(), months.end());
            sum += 100.0 * 240 * (4 + 3) / 3 / design / 1 / 80;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AllCitiesFloor)->Unit(benchmark::kMillisecond);

// What the command line does in process: read the reference tables, then the table.
void BM_AllCitiesWithReading(benchmark::State& state) {
    const SizingEntries base = PanelDefaults();
    for (auto _ : state) {
        std::ostringstream out;
        WriteAllCitiesTable(LoadSites(), base, out);
        benchmark::DoNotOptimize(out.str());
    }
}
BENCHMARK(BM_AllCitiesWithReading)->Unit(benchmark::kMillisecond);

}  // namespace
