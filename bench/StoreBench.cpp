// The data table against hand-written SQLite on the same schema, in the same run:
//   apply of 100,000 inserted rows  vs  one prepared INSERT in one transaction;
//   opening a 100,000-row table     vs  a bare sqlite3_step loop keeping the same rows;
//   find key on 100,000 rows         vs  a plain hash lookup of the same keys.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/ConnectionManager.h"
#include "store/DataTable.h"
#include "store/Schema.h"
#include "store/Schemas.h"
#include "store/Sqlite.h"

namespace {

constexpr int kRows = 100000;

const char* const kSchemaSql = R"SQL(
CREATE TABLE projectsd (pGUID TEXT PRIMARY KEY, proGUID TEXT, equipmentno TEXT,
  equipmentname TEXT, unit TEXT, unitq TEXT, unitw TEXT, usehours INTEGER);
CREATE INDEX projectsd_proGUID ON projectsd (proGUID);
CREATE TABLE suntime (city TEXT, avgtime TEXT, location_id INTEGER PRIMARY KEY, parent_id INTEGER);
)SQL";

std::string LineKey(int i) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-0000-4000-8000-%012d", i, i);
    return buf;
}

// A scratch database file with the program's line and sunshine tables.
struct BenchDatabase {
    BenchDatabase() {
        path = (std::filesystem::temp_directory_path() / "solvane-bench-store.db").string();
        std::filesystem::remove(path);
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, kSchemaSql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        connections.SetConnectionString(ConnectionManager::kDefaultDefinition,
                                        ConnectionManager::SqliteConnectionString(path));
    }
    ~BenchDatabase() { std::filesystem::remove(path); }

    void Run(const std::string& sql) const { SqliteConnection::Open(path)->Execute(sql); }

    void FillLines() const {
        auto connection = SqliteConnection::Open(path);
        connection->Execute("DELETE FROM projectsd");
        connection->Begin();
        SqliteStatement insert(*connection,
                               "INSERT INTO projectsd VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < kRows; ++i) BindLine(insert, i), insert.Step(), insert.Reset();
        connection->Commit();
    }

    static void BindLine(SqliteStatement& insert, int i) {
        insert.BindText(1, LineKey(i));
        insert.BindText(2, LineKey(i / 10));
        insert.BindText(3, "EQ-" + std::to_string(i));
        insert.BindText(4, "多晶硅太阳能电池组件");
        insert.BindText(5, "块");
        insert.BindText(6, std::to_string(i % 20 + 1));
        insert.BindText(7, "250");
        insert.BindInt64(8, i % 24);
    }

    std::string path;
    ConnectionManager connections;
};

void BM_ApplyInsertedRows(benchmark::State& state) {
    BenchDatabase db;
    Schema schema(db.connections);
    AddProjectsSchema(schema);
    for (auto _ : state) {
        state.PauseTiming();
        db.Run("DELETE FROM projectsd");
        DataTable lines(schema, "projectsd");
        lines.Open();
        for (int i = 0; i < kRows; ++i) {
            lines.Append();
            lines.FieldByName("pGUID").SetAsString(LineKey(i));
            lines.FieldByName("proGUID").SetAsString(LineKey(i / 10));
            lines.FieldByName("equipmentno").SetAsString("EQ-" + std::to_string(i));
            lines.FieldByName("equipmentname").SetAsString("多晶硅太阳能电池组件");
            lines.FieldByName("unit").SetAsString("块");
            lines.FieldByName("unitq").SetAsString(std::to_string(i % 20 + 1));
            lines.FieldByName("unitw").SetAsString("250");
            lines.FieldByName("usehours").SetAsInteger(i % 24);
            lines.Post();
        }
        state.ResumeTiming();
        lines.ApplyUpdates();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ApplyInsertedRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyFloor_PreparedInsertLoop(benchmark::State& state) {
    BenchDatabase db;
    for (auto _ : state) {
        state.PauseTiming();
        db.Run("DELETE FROM projectsd");
        state.ResumeTiming();
        auto connection = SqliteConnection::Open(db.path);
        connection->Begin();
        SqliteStatement insert(*connection,
                               "INSERT INTO projectsd VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < kRows; ++i) {
            BenchDatabase::BindLine(insert, i);
            insert.Step();
            insert.Reset();
        }
        connection->Commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ApplyFloor_PreparedInsertLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenTable(benchmark::State& state) {
    BenchDatabase db;
    db.FillLines();
    Schema schema(db.connections);
    AddProjectsSchema(schema);
    for (auto _ : state) {
        auto lines = std::make_unique<DataTable>(schema, "projectsd");
        lines->Open();
        benchmark::DoNotOptimize(lines->RecordCount());
        state.PauseTiming();
        lines.reset();  // freeing the rows is not part of opening
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor keeps what the table keeps: every row's values, the texts as strings and the hours
// as a number, in memory until the next open.
void BM_OpenFloor_BareStepLoop(benchmark::State& state) {
    BenchDatabase db;
    db.FillLines();
    struct Line {
        std::string values[7];
        std::int64_t usehours;
    };
    for (auto _ : state) {
        std::vector<Line> lines;
        sqlite3* handle = nullptr;
        // The same open flags as the program's connections, which are never shared between threads.
        sqlite3_open_v2(db.path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT pGUID, proGUID, equipmentno, equipmentname, unit, unitq, unitw, "
                           "usehours FROM projectsd WHERE (1=1)",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Line& line = lines.emplace_back();
            for (int c = 0; c < 7; ++c)
                line.values[c].assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                      static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
            line.usehours = sqlite3_column_int64(stmt, 7);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
        benchmark::DoNotOptimize(lines.size());
        state.PauseTiming();
        lines = {};  // freeing the rows is not part of opening, as for the table
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenFloor_BareStepLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindKey(benchmark::State& state) {
    BenchDatabase db;
    {
        auto connection = SqliteConnection::Open(db.path);
        connection->Begin();
        SqliteStatement insert(*connection, "INSERT INTO suntime VALUES ('城市', '4.5', ?, -1)");
        for (int i = 0; i < kRows; ++i) insert.BindInt64(1, i * 3), insert.Step(), insert.Reset();
        connection->Commit();
    }
    Schema schema(db.connections);
    AddSuntimeSchema(schema);
    DataTable suntime(schema, "suntime");
    suntime.SetIndexFieldNames("location_id");
    suntime.Open();
    std::int64_t key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(suntime.FindKey({FieldValue(key)}));
        key = (key + 7919 * 3) % (3 * kRows);
    }
}
BENCHMARK(BM_FindKey)->Unit(benchmark::kNanosecond);

// The floor: the same 100,000 keys in a plain hash table of row pointers, the same walk of keys,
// and the row found made the current one.
void BM_FindKeyFloor_HashLookup(benchmark::State& state) {
    struct SuntimeRow {
        std::string city, avgtime;
        std::int64_t locationId, parentId;
    };
    std::vector<SuntimeRow> rows;
    std::unordered_map<std::int64_t, SuntimeRow*> index;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) rows.push_back({"城市", "4.5", i * 3, -1});
    for (auto& row : rows) index.emplace(row.locationId, &row);
    const SuntimeRow* current = nullptr;
    std::int64_t key = 0;
    for (auto _ : state) {
        const auto it = index.find(key);
        if (it != index.end()) current = it->second;
        benchmark::DoNotOptimize(current);
        key = (key + 7919 * 3) % (3 * kRows);
    }
}
BENCHMARK(BM_FindKeyFloor_HashLookup)->Unit(benchmark::kNanosecond);

}  // namespace
