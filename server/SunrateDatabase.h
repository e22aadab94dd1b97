#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update/SunshineAnswer.h"

class SqliteConnection;

// The coefficient server's own database: one row per city of the tree with its key, parent,
// name, annual sunshine coefficient and monthly values (either may be absent) and the Unix
// time of the row's last change. Only cities with an annual coefficient are served.

// Creates the database at `path` with every city of the program's delivered database
// (locations, suntime and, where the file has it, sunmonths), each stamped with `now`.
// Refuses a path that exists; a half-written file never appears under that name.
void CreateSunrateDatabase(const std::string& path, const std::string& deliveredDatabase,
                           std::int64_t now);

struct ImportSummary {
    int rows = 0;            // city rows in the file
    int changed = 0;         // rows whose values changed (and got the new stamp)
    std::int64_t stamp = 0;  // the stamp they got; 0 when nothing changed
};

// The columns a CSV file for ImportSunrateCsv may have.
inline constexpr const char* kImportColumnsHelp =
    "location_id, yearsunrate（必需）；parent_id, location_name（新城市必需）；"
    "m01 ... m12（可选，十二列一起出现）";

// Adds or changes cities from a CSV file (UTF-8, comma-separated, '"' quotes a field; blank
// lines and lines starting with '#' are skipped; the first other line names the columns).
// Every row whose values change is stamped with a time later than `now` and than every stamp
// already stored; unchanged rows keep theirs. The whole file is one transaction: a bad row is
// an AppError naming the file and its line, and nothing is changed.
ImportSummary ImportSunrateCsv(const std::string& path, const std::string& csvPath,
                               std::int64_t now);

// Reads the served cities; opened read-only, so that imports by other processes show at once.
class SunrateReader {
public:
    explicit SunrateReader(const std::string& path);
    ~SunrateReader();
    SunrateReader(const SunrateReader&) = delete;
    SunrateReader& operator=(const SunrateReader&) = delete;

    // Every served city changed after `mark`, oldest change first, then by key.
    std::vector<SunshineChange> ChangesAfter(std::int64_t mark);
    // Changes whenever another connection has changed the database since the last call.
    std::int64_t DataVersion();

private:
    std::unique_ptr<SqliteConnection> m_connection;
};
