// What the equipment library adds to every start: the look for its tables in an up-to-date
// database, against its floor, opening the connection alone; and configuring a system.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "sizing/SystemConfiguration.h"
#include "store/EquipmentTables.h"
#include "store/Sqlite.h"

namespace {

// A scratch database that already has the library's tables.
struct UpToDateDatabase {
    UpToDateDatabase() {
        path = (std::filesystem::temp_directory_path() / "solvane-bench-equipment.db").string();
        std::filesystem::remove(path);
        auto db = SqliteConnection::Create(path);
        db->Execute("CREATE TABLE units (pGUID INTEGER PRIMARY KEY, unitname TEXT)");
        CreateEquipmentTables(*db);
    }
    ~UpToDateDatabase() { std::filesystem::remove(path); }
    std::string path;
};

// Floor: opening the connection, as every start does anyway.
void BM_OpenConnection(benchmark::State& state) {
    UpToDateDatabase database;
    for (auto _ : state) benchmark::DoNotOptimize(SqliteConnection::Open(database.path));
}
BENCHMARK(BM_OpenConnection);

void BM_OpenConnectionAndAddMissingTables(benchmark::State& state) {
    UpToDateDatabase database;
    for (auto _ : state) {
        auto connection = SqliteConnection::Open(database.path);
        AddMissingTables(*connection);
        benchmark::DoNotOptimize(connection);
    }
}
BENCHMARK(BM_OpenConnectionAndAddMissingTables);

void BM_ConfigureSystem(benchmark::State& state) {
    const EquipmentLibrary& library = GenericEquipment();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigureSystem({24, 182.6, 71.4}, &library.modules[1],
                                                 &library.batteries[0], &library.controllers[1]));
}
BENCHMARK(BM_ConfigureSystem);

}  // namespace
