// The all-cities table (301 cities, the best tilt searched for each, both methods, the CSV
// text) against its floor in the same run: the same work written the plain way by hand (see
// BM_AllCitiesFloor). A third measurement adds reading the reference tables, as the command
// line does before the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The floor: what a skilled engineer writes for the same table straight from the formulas, in
// doubles. Per city the month constants (declination, sunset, beam, diffuse fraction) once;
// the full search over the 91 whole degrees, each degree's trigonometry hoisted out of the
// month loop and every month evaluated (arccos and sine of the array's sunset); then both
// methods' panel power, the battery, the recharge days and the CSV line with snprintf into
// one string. It keeps the same sites in memory and writes the same columns.
namespace plain {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDays[12] = {17, 47, 75, 105, 135, 162, 198, 228, 258, 288, 318, 344};
double Rad(double d) { return d * kPi / 180; }

struct MonthConstants {
    double h, sinD, cosD, tanD, ws, hb, f;
};

std::array<double, 12> Tilted(const std::array<MonthConstants, 12>& months, double latitude,
                              int tilt) {
    std::array<double, 12> out{};
    const double tl = Rad(latitude - tilt), sinT = std::sin(tl), cosT = std::cos(tl),
                 tanT = std::tan(tl), cosTilt = std::cos(Rad(tilt));
    for (size_t i = 0; i < 12; ++i) {
        const MonthConstants& m = months[i];
        if (tilt == 0) {
            out[i] = m.h;
            continue;
        }
        const double ws = std::min(m.ws, std::acos(std::clamp(-tanT * m.tanD, -1.0, 1.0)));
        const double rb = (cosT * m.cosD * std::sin(ws) + ws * sinT * m.sinD) / m.hb;
        out[i] = m.h * ((1 - m.f) * rb + m.f * (1 + cosTilt) / 2 + 0.2 * (1 - cosTilt) / 2);
    }
    return out;
}

void Table(const std::vector<CitySite>& sites, std::string& out) {
    const double e = 30.0 * 8, v = 24, r = 4, d = 70, c = 3, g = 1, eta = 80;
    out = "省份,城市,年均日照,倾角,设计月份,设计月日照,方法一电池板功率W,方法二电池板功率W,"
          "蓄电池容量AH,方法一充满天数\n";
    char line[256];
    for (const CitySite& site : sites) {
        const double s = std::strtod(site.coefficient.c_str(), nullptr);
        double design = s;
        int tilt = 0, month = 0;
        if (site.months && site.latitude) {
            const double phi = Rad(*site.latitude);
            std::array<MonthConstants, 12> months{};
            for (size_t i = 0; i < 12; ++i) {
                MonthConstants& m = months[i];
                const double delta = Rad(23.45 * std::sin(Rad(360.0 * (284 + kDays[i]) / 365)));
                m.h = (*site.months)[i];
                m.sinD = std::sin(delta), m.cosD = std::cos(delta), m.tanD = std::tan(delta);
                m.ws = std::acos(std::clamp(-std::tan(phi) * m.tanD, -1.0, 1.0));
                m.hb = std::cos(phi) * m.cosD * std::sin(m.ws) + m.ws * std::sin(phi) * m.sinD;
                const double h0 = 24 * 3600 * 1367 / kPi *
                                  (1 + 0.033 * std::cos(Rad(360.0 * kDays[i] / 365))) * m.hb /
                                  3.6e6;
                const double k = m.h / h0;
                m.f = m.ws <= Rad(81.4) ? 1.391 - 3.560 * k + 4.189 * k * k - 2.137 * k * k * k
                                        : 1.311 - 3.022 * k + 3.427 * k * k - 1.821 * k * k * k;
            }
            double best = -1;
            for (int t = 0; t <= 90; ++t) {
                const auto values = Tilted(months, *site.latitude, t);
                const double smallest = *std::min_element(values.begin(), values.end());
                if (smallest > best) best = smallest, tilt = t;
            }
            const auto values = Tilted(months, *site.latitude, tilt);
            month = static_cast<int>(std::min_element(values.begin(), values.end()) -
                                     values.begin());
            design = values[static_cast<size_t>(month)];
            ++month;
        }
        const double one = 100 * e * r / d / c / s / g;
        const double two = 100 * e * (r + c) / c / design / g / eta;
        const double battery = 100 * e * (r + 1) / d / v;
        const double surplus = one * design * g * eta / 100 - e;
        const int n = std::snprintf(line, sizeof line, "%s,%s,%s,%d,%d,%.2f,%.1f,%.1f,%.1f,",
                                    site.province.c_str(), site.city.c_str(),
                                    site.coefficient.c_str(), tilt, month, design, one, two,
                                    battery);
        out.append(line, static_cast<size_t>(n));
        const int m = surplus > 0 ? std::snprintf(line, sizeof line, "%.1f\n", e * r / surplus)
                                  : std::snprintf(line, sizeof line, "\n");
        out.append(line, static_cast<size_t>(m));
    }
}

}  // namespace plain

void BM_AllCitiesFloor(benchmark::State& state) {
    const std::vector<CitySite> sites = LoadSites();
    for (auto _ : state) {
        std::string out;
        plain::Table(sites, out);
        benchmark::DoNotOptimize(out);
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
