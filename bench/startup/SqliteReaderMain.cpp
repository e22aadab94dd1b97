// The floor of solvane-size's whole-process time: the least a C++ program does that answers
// from the same database, opening the SQLite file read-only, reading the city's coefficient
// row with a prepared statement and printing it. No Qt, no settings, no calculation.
//   solvane-sqlite-reader DATABASE CITY
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT avgtime FROM suntime WHERE city = ?1 AND parent_id <> -1", -1,
                       &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, argv[2], -1, SQLITE_STATIC);
    int rc = 1;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        std::printf("%s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        rc = 0;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rc;
}
