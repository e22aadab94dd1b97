// The weather check against its floor in the same run. The floor is a bare loop that only adds
// the precomputed daily yields of 重庆's 48-year record (17,532 days); one run of the battery
// through the same days (the search's inner loop, and the full run with every figure) should
// stay within twice of it. Method three (day model, search and check of one calculation), the
// reliability curve (19 searches) and the all-cities table with the weather columns follow; the
// all-cities table without them is its floor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sizing/CitySites.h"
#include "sizing/CityWeather.h"
#include "sizing/DailyRecord.h"
#include "sizing/DayModel.h"
#include "sizing/SizingCalculation.h"
#include "sizing/WeatherCheck.h"
#include "store/ConnectionManager.h"
#include "store/DeliveredDatabase.h"
#include "store/UDMSuntime.h"

namespace {

constexpr std::int64_t kChongqing = 2201;
constexpr double kChongqingLatitude = 29.5332;

const std::string& ArchivePath() {
    static const std::string path = std::string(SOLVANE_RUNTIME_DIR) + "/" + kDailyArchiveFile;
    return path;
}

std::shared_ptr<const DailyRecord> ChongqingRecord() {
    static const std::shared_ptr<const DailyRecord> record =
        DailyArchive(ArchivePath()).RecordOf(kChongqing);
    return record;
}

const TiltedRecord& ChongqingTilted() {
    static const TiltedRecord tilted = TiltRecord(*ChongqingRecord(), kChongqingLatitude, 18);
    return tilted;
}

// Method one's 重庆 design: 173.8 W, 71.4 AH at 24 V and 70 %.
BatteryDesign ChongqingDesign() { return {173.8, 71.4 * 24 * 70 / 100, 1, 80, 240}; }

SizingEntries ChongqingEntries(SizingMethod method) {
    SizingEntries e;
    e.loadPower = 30;
    e.workTime = 8;
    e.sunRateValue = 2.63;
    e.sunRateText = "2.63";
    e.workVoltage = "24";
    e.rainDays = "4";
    e.vDeep = "70";
    e.chDays = "3";
    e.radiance = "1";
    e.method = method;
    e.standardCoefficient = true;
    e.cityMonths = std::array<double, 12>{1.01, 1.52, 2.43, 3.33, 3.61, 3.59,
                                          4.55, 4.49, 2.88, 1.82, 1.28, 0.91};
    e.latitude = kChongqingLatitude;
    e.city = "重庆市";
    e.dailyRecord = ChongqingRecord();
    return e;
}

class NoSink : public SizingSink {
public:
    void WriteTotalAH(const std::string&) override {}
    void WritePanelWP(const std::string&) override {}
    void WriteUnitAH(const std::string&) override {}
};

// Floor: the sum of the precomputed daily yields.
void BM_WeatherFloor(benchmark::State& state) {
    const TiltedRecord& record = ChongqingTilted();
    const BatteryDesign d = ChongqingDesign();
    std::vector<double> yields;
    for (double sunshine : record.sunshine)
        yields.push_back(d.panelW * sunshine * d.radiance * d.efficiency / 100);
    for (auto _ : state) {
        double sum = 0;
        for (double yield : yields) sum += yield;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["days"] = static_cast<double>(yields.size());
}
BENCHMARK(BM_WeatherFloor)->Unit(benchmark::kMicrosecond);

// The search's inner loop: the battery day by day, the 供电保证率 alone.
void BM_WeatherGuarantee(benchmark::State& state) {
    const TiltedRecord& record = ChongqingTilted();
    const BatteryDesign d = ChongqingDesign();
    for (auto _ : state) benchmark::DoNotOptimize(SupplyGuarantee(record, d));
}
BENCHMARK(BM_WeatherGuarantee)->Unit(benchmark::kMicrosecond);

// One simulation with every figure (worst year, runs, full days).
void BM_WeatherSimulation(benchmark::State& state) {
    const TiltedRecord& record = ChongqingTilted();
    const BatteryDesign d = ChongqingDesign();
    for (auto _ : state) benchmark::DoNotOptimize(SimulateBattery(record, d));
}
BENCHMARK(BM_WeatherSimulation)->Unit(benchmark::kMicrosecond);

// The day model alone: 48 years of one station onto the array.
void BM_WeatherDayModel(benchmark::State& state) {
    const auto record = ChongqingRecord();
    for (auto _ : state) benchmark::DoNotOptimize(TiltRecord(*record, kChongqingLatitude, 18));
}
BENCHMARK(BM_WeatherDayModel)->Unit(benchmark::kMicrosecond);

// Method three as the panel runs it on F2: the three results, the day model, the search and
// the weather check.
void BM_MethodThree(benchmark::State& state) {
    const SizingEntries entries = ChongqingEntries(SizingMethod::Three);
    NoSink sink;
    for (auto _ : state) benchmark::DoNotOptimize(RunSizing(entries, sink, '.'));
}
BENCHMARK(BM_MethodThree)->Unit(benchmark::kMillisecond);

// The reliability curve at 99 %: 19 storage sizes, a search each.
void BM_ReliabilityCurve(benchmark::State& state) {
    const TiltedRecord& record = ChongqingTilted();
    const BatteryDesign d = ChongqingDesign();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FindReliabilityCurve(record, d, 24, 70, 99.0, 75'150, CurvePrices{}));
}
BENCHMARK(BM_ReliabilityCurve)->Unit(benchmark::kMillisecond);

// Reading one city's record from the archive, as the first calculation of a city does.
void BM_WeatherArchiveRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DailyArchive(ArchivePath()).RecordOf(kChongqing));
}
BENCHMARK(BM_WeatherArchiveRead)->Unit(benchmark::kMicrosecond);

std::vector<CitySite> LoadSites() {
    static const std::string database = [] {
        const auto folder = std::filesystem::temp_directory_path() / "solvane-bench-weather";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "tmpData.db").string();
        CreateDeliveredDatabase(file, std::string(SOLVANE_SOURCE_DIR) + "/data");
        return file;
    }();
    ConnectionManager connections;
    connections.SetConnectionString(ConnectionManager::kDefaultDefinition,
                                    ConnectionManager::SqliteConnectionString(database));
    TDMSuntime module(connections);
    module.dtMaster.Open();
    module.dtLocations.Open();
    module.dtLocations.SetIndexFieldNames("location_id");
    module.OpenMonths();
    return CitySites(module);
}

void AllCities(benchmark::State& state, bool withWeather) {
    const std::vector<CitySite> sites = LoadSites();
    SizingEntries base = ChongqingEntries(SizingMethod::One);
    base.dailyRecord.reset();
    for (auto _ : state) {
        CityWeather weather(ArchivePath());
        std::ostringstream out;
        WriteAllCitiesTable(sites, base, out, withWeather ? &weather : nullptr);
        benchmark::DoNotOptimize(out.str());
    }
}

// Floor: the all-cities table without the weather columns.
void BM_AllCitiesWeatherFloor(benchmark::State& state) { AllCities(state, false); }
BENCHMARK(BM_AllCitiesWeatherFloor)->Unit(benchmark::kMillisecond);

void BM_AllCitiesWeather(benchmark::State& state) { AllCities(state, true); }
BENCHMARK(BM_AllCitiesWeather)->Unit(benchmark::kMillisecond);

}  // namespace
