// The projects screen's opening work against hand-written SQLite, in the same run, on a
// database of 100,000 projects (2,000 compiled in the last 31 days) and 1,000,000 lines:
//   SearchProjects with the last-31-days where text + LoadLines of the first project found
//   vs the same two SELECTs as bare sqlite3_step loops that keep every column of every row as
//   a typed value in memory, as the screen keeps them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/DateTime.h"
#include "store/ConnectionManager.h"
#include "store/DeliveredDatabase.h"
#include "store/Schema.h"
#include "store/Sqlite.h"
#include "store/UDMProjects.h"

namespace {

constexpr int kProjects = 100000;
constexpr int kRecentEvery = 50;  // every 50th project was compiled in the last 31 days: 2,000
constexpr int kLinesPerProject = 10;

std::string Key(int kind, int i) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-4000-8000-%012d", i, kind, i);
    return buf;
}

// The delivered schema (data/schema.sql with its indexes) filled with the projects and lines,
// built once per run in a scratch folder.
class ProjectsDatabase {
public:
    static const ProjectsDatabase& Get() {
        static const ProjectsDatabase db;
        return db;
    }
    ~ProjectsDatabase() { std::filesystem::remove_all(m_folder); }

    const std::string& Folder() const { return m_folder; }
    const std::string& Path() const { return m_path; }
    const ConnectionManager& Connections() const { return m_connections; }
    // The where text of the projects screen's search over the last 31 days.
    const std::string& Where() const { return m_where; }

private:
    ProjectsDatabase() {
        m_folder = (std::filesystem::temp_directory_path() / "solvane-bench-projects/").string();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder + "data");
        m_path = m_folder + "data/tmpData.db";
        CreateDeliveredDatabase(m_path, SOLVANE_SOURCE_DIR "/data");
        m_connections.SetConnectionString(ConnectionManager::kDefaultDefinition,
                                          ConnectionManager::SqliteConnectionString(m_path));
        const DateTime today = EncodeDate(2024, 6, 30);
        m_where = "editdate between '" + FormatIsoDate(DateTime{today.days - 31}) + "' and '" +
                  FormatIsoDate(today) + "'";
        Fill(today);
        ReportPlans();
    }

    void Fill(DateTime today) const {
        auto connection = SqliteConnection::Open(m_path);
        connection->Begin();
        SqliteStatement project(*connection,
                                "INSERT INTO projectsm VALUES (?, ?, ?, ?, ?, '张工', 1, ?, NULL, "
                                "'北京市海淀区中关村南大街', 39, 3, 4.5, 12, 70)");
        SqliteStatement line(*connection, "INSERT INTO projectsd VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < kProjects; ++i) {
            // Recent projects spread over the 32 days of the range, the others over the years
            // before.
            const double daysBack = i % kRecentEvery == 0 ? (i / kRecentEvery) % 32 : 32 + i % 3000;
            const std::string date = ToStorageText(DateTime{today.days - daysBack});
            const std::string key = Key(0, i);
            project.BindText(1, key);
            project.BindText(2, "P" + std::to_string(i));
            project.BindText(3, "光伏路灯工程 " + std::to_string(i));
            project.BindText(4, date);
            project.BindText(5, date);
            project.BindText(6, date);
            project.Step();
            project.Reset();
            for (int j = 0; j < kLinesPerProject; ++j) {
                const int n = i * kLinesPerProject + j;
                line.BindText(1, Key(1, n));
                line.BindText(2, key);
                line.BindText(3, "EQ-" + std::to_string(n));
                line.BindText(4, "多晶硅太阳能电池组件");
                line.BindText(5, "块");
                line.BindText(6, std::to_string(j + 1));
                line.BindText(7, "250");
                line.BindInt64(8, j + 4);
                line.Step();
                line.Reset();
            }
        }
        connection->Commit();
    }

    // Shows which index each of the two statements uses.
    void ReportPlans() const {
        auto connection = SqliteConnection::Open(m_path);
        for (const std::string& filter : {m_where, "proGUID='" + Key(0, 0) + "'"}) {
            const std::string table = filter.rfind("editdate", 0) == 0 ? "projectsm" : "projectsd";
            SqliteStatement plan(*connection, "EXPLAIN QUERY PLAN SELECT * FROM " + table +
                                                  " WHERE (1=1) AND (" + filter + ")");
            while (plan.Step()) std::cerr << table << ": " << plan.ColumnText(3) << "\n";
        }
    }

    std::string m_folder;
    std::string m_path;
    std::string m_where;
    ConnectionManager m_connections;
};

void BM_SearchProjectsAndFirstLines(benchmark::State& state) {
    const auto& db = ProjectsDatabase::Get();
    TDMProjects projects(db.Connections(), db.Folder());
    for (auto _ : state) {
        projects.SearchProjects(db.Where());
        projects.CurrentProGUID = projects.dtMaster.FieldByName("pGUID").AsString();
        projects.LoadLines();
        benchmark::DoNotOptimize(projects.dtDetail.RecordCount());
    }
    if (projects.dtMaster.RecordCount() != kProjects / kRecentEvery ||
        projects.dtDetail.RecordCount() != kLinesPerProject)
        state.SkipWithError("the search or the lines found the wrong rows");
    state.SetItemsProcessed(state.iterations() * (kProjects / kRecentEvery + kLinesPerProject));
}
BENCHMARK(BM_SearchProjectsAndFirstLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// A value as a hand-written reader keeps it: null, integer, float or text.
using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

// Reads every column of every row into cells (one vector, row after row); the first row's
// first column is also answered as a key.
size_t StepThrough(sqlite3* handle, const std::string& sql, std::vector<Cell>& cells,
                   std::string* firstKey) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    size_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    cells.emplace_back(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    cells.emplace_back(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    cells.emplace_back();
                    break;
                default:
                    cells.emplace_back(std::in_place_type<std::string>,
                                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
            }
        }
        if (firstKey && firstKey->empty()) *firstKey = std::get<std::string>(cells[cells.size() - columns]);
    }
    sqlite3_finalize(stmt);
    return rows;
}

void BM_SearchProjectsAndFirstLinesFloor_BareSqlite(benchmark::State& state) {
    const auto& db = ProjectsDatabase::Get();
    // The statements exactly as the module composes them.
    TDMProjects projects(db.Connections(), db.Folder());
    const std::string master =
        ComposeStatement(projects.Schema.Dataset("projectsm").statement, db.Where());
    const std::string& detail = projects.Schema.Dataset("projectsd").statement;
    // Kept from one search to the next, as the screen keeps its tables; each search replaces
    // the rows.
    std::vector<Cell> projectCells, lineCells;
    for (auto _ : state) {
        sqlite3* handle = nullptr;
        // The same open flags as the program's connections.
        sqlite3_open_v2(db.Path().c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        std::string first;
        projectCells.clear();
        lineCells.clear();
        size_t rows = StepThrough(handle, master, projectCells, &first);
        rows += StepThrough(handle, ComposeStatement(detail, "proGUID='" + first + "'"),
                            lineCells, nullptr);
        sqlite3_close(handle);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * (kProjects / kRecentEvery + kLinesPerProject));
}
BENCHMARK(BM_SearchProjectsAndFirstLinesFloor_BareSqlite)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
