#include "server/SunrateDatabase.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/AppError.h"
#include "app/SystemErrorText.h"
#include "store/Sqlite.h"

namespace {

const char* const kSchema = R"(
-- One row per city of the tree. yearsunrate NULL: no coefficient, the city is not served.
-- m01..m12: mean daily sunshine of January to December, all twelve or none (NULL).
-- changed: Unix seconds of the row's last change; the server answers "changed after".
CREATE TABLE cities (
    location_id   INTEGER PRIMARY KEY,
    parent_id     INTEGER NOT NULL,
    location_name TEXT NOT NULL,
    yearsunrate   REAL,
    m01 REAL, m02 REAL, m03 REAL, m04 REAL, m05 REAL, m06 REAL,
    m07 REAL, m08 REAL, m09 REAL, m10 REAL, m11 REAL, m12 REAL,
    changed       INTEGER NOT NULL
);
CREATE INDEX cities_changed ON cities (changed, location_id);
PRAGMA user_version = 1;
)";

constexpr std::int64_t kTopLevel = -1;  // parent_id of a province
constexpr int kMonths = 12;
const char* const kMonthColumns[kMonths] = {"m01", "m02", "m03", "m04", "m05", "m06",
                                            "m07", "m08", "m09", "m10", "m11", "m12"};
const char* const kNothingChanged = "没有做任何更改。";

struct City {
    std::int64_t id = 0;
    std::int64_t parent = kTopLevel;
    std::string name;
    std::optional<double> yearSunRate;
    std::optional<MonthSunRates> months;
    bool operator==(const City&) const = default;
};

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A decimal number with '.' (an exponent allowed); nothing when the text is none.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseKey(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::int32_t value = 0;  // keys travel as 32-bit integers
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// --- Reading the delivered database ------------------------------------------------------------

bool HasTable(SqliteConnection& db, const char* name) {
    SqliteStatement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.BindText(1, name);
    return s.Step();
}

std::vector<City> DeliveredCities(const std::string& path) {
    auto db = SqliteConnection::OpenReadOnly(path);
    for (const char* table : {"locations", "suntime"})
        if (!HasTable(*db, table))
            throw AppError("'" + path + "' 不是程序的数据库：缺少表 " + table + "。");

    std::map<std::int64_t, MonthSunRates> months;
    if (HasTable(*db, "sunmonths")) {
        SqliteStatement s(*db,
                          "SELECT location_id, m01, m02, m03, m04, m05, m06, m07, m08, m09, "
                          "m10, m11, m12 FROM sunmonths");
        while (s.Step()) {
            MonthSunRates rates{};
            bool complete = true;
            for (int m = 0; m < kMonths; ++m) {
                complete = complete && !s.ColumnIsNull(m + 1);
                rates[m] = s.ColumnDouble(m + 1);
                if (complete && !IsSunRate(rates[m]))
                    throw AppError("'" + path + "' 中城市 " + std::to_string(s.ColumnInt64(0)) +
                                   " 的月日照值超出 0 到 24 的范围。");
            }
            if (complete) months[s.ColumnInt64(0)] = rates;
        }
    }

    // The tree from locations with the coefficients of suntime, and any city of suntime that
    // the tree lacks.
    SqliteStatement s(*db,
                      "SELECT l.location_id, l.parent_id, l.location_name, s.avgtime "
                      "FROM locations l LEFT JOIN suntime s ON s.location_id = l.location_id "
                      "UNION ALL "
                      "SELECT s.location_id, s.parent_id, s.city, s.avgtime FROM suntime s "
                      "WHERE NOT EXISTS (SELECT 1 FROM locations l "
                      "WHERE l.location_id = s.location_id) "
                      "ORDER BY 1");
    std::vector<City> cities;
    while (s.Step()) {
        City& city = cities.emplace_back();
        city.id = s.ColumnInt64(0);
        city.parent = s.ColumnIsNull(1) ? kTopLevel : s.ColumnInt64(1);
        city.name = std::string(s.ColumnText(2));
        if (const auto text = s.ColumnTextOrNull(3); text && !text->empty()) {
            city.yearSunRate = ParseNumber(*text);
            if (!city.yearSunRate || !IsSunRate(*city.yearSunRate))
                throw AppError("'" + path + "' 中城市 " + std::to_string(city.id) +
                               " 的日照系数 '" + std::string(*text) +
                               "' 不是 0 到 24 之间的数字。");
        }
        if (const auto it = months.find(city.id); it != months.end()) city.months = it->second;
    }
    return cities;
}

// --- Writing cities ----------------------------------------------------------------------------

const char* const kInsertSql =
    "INSERT OR REPLACE INTO cities (location_id, parent_id, location_name, yearsunrate, m01, m02, "
    "m03, m04, m05, m06, m07, m08, m09, m10, m11, m12, changed) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void WriteCity(SqliteStatement& insert, const City& city, std::int64_t stamp) {
    insert.BindInt64(1, city.id);
    insert.BindInt64(2, city.parent);
    insert.BindText(3, city.name);
    if (city.yearSunRate)
        insert.BindDouble(4, *city.yearSunRate);
    else
        insert.BindNull(4);
    for (int m = 0; m < kMonths; ++m)
        if (city.months)
            insert.BindDouble(5 + m, (*city.months)[m]);
        else
            insert.BindNull(5 + m);
    insert.BindInt64(17, stamp);
    insert.Step();
    insert.Reset();
}

std::optional<City> StoredCity(SqliteStatement& select, std::int64_t id) {
    select.BindInt64(1, id);
    std::optional<City> city;
    if (select.Step()) {
        city.emplace();
        city->id = id;
        city->parent = select.ColumnInt64(0);
        city->name = std::string(select.ColumnText(1));
        if (!select.ColumnIsNull(2)) city->yearSunRate = select.ColumnDouble(2);
        if (!select.ColumnIsNull(3)) {
            city->months.emplace();
            for (int m = 0; m < kMonths; ++m) (*city->months)[m] = select.ColumnDouble(3 + m);
        }
    }
    select.Reset();
    return city;
}

const char* const kSelectCitySql =
    "SELECT parent_id, location_name, yearsunrate, m01, m02, m03, m04, m05, m06, m07, m08, m09, "
    "m10, m11, m12 FROM cities WHERE location_id = ?";

// --- The import file ---------------------------------------------------------------------------

struct ImportRow {
    int line = 0;
    std::int64_t id = 0;
    std::optional<std::int64_t> parent;
    std::optional<std::string> name;
    double yearSunRate = 0;
    std::optional<MonthSunRates> months;
};

class ImportFile {
public:
    ImportFile(std::string path) : m_path(std::move(path)) {}

    std::vector<ImportRow> Read() {
        std::ifstream in(m_path, std::ios::binary);
        if (!in) throw AppError("无法读取文件 '" + m_path + "'。" + kNothingChanged);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

        std::vector<ImportRow> rows;
        size_t start = 0;
        for (m_line = 1; start < text.size(); ++m_line) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#')
                continue;
            if (!IsUtf8(line)) Fail("不是有效的 UTF-8 文本");
            const std::vector<std::string> fields = Split(line);
            if (m_columns.empty())
                ReadHeader(fields);
            else
                rows.push_back(ReadRow(fields));
        }
        if (m_columns.empty()) throw AppError("'" + m_path + "' 中没有列名行。" + kNothingChanged);
        return rows;
    }

    [[noreturn]] void FailAt(int line, const std::string& what) const {
        throw AppError("'" + m_path + "' 第 " + std::to_string(line) + " 行：" + what + "。" +
                       kNothingChanged);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { FailAt(m_line, what); }

    // Comma-separated; a field in double quotes may hold commas, "" stands for one quote.
    std::vector<std::string> Split(std::string_view line) const {
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                if (c != '"')
                    fields.back() += c;
                else if (i + 1 < line.size() && line[i + 1] == '"')
                    fields.back() += '"', ++i;
                else
                    quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        if (quoted) Fail("引号没有闭合");
        for (auto& f : fields) {
            f.erase(0, f.find_first_not_of(" \t"));
            f.erase(f.find_last_not_of(" \t") + 1);
        }
        return fields;
    }

    void ReadHeader(const std::vector<std::string>& names) {
        std::map<std::string, int> known = {
            {"location_id", 0}, {"parent_id", 0}, {"location_name", 0}, {"yearsunrate", 0}};
        for (const char* m : kMonthColumns) known[m] = 0;
        for (const std::string& name : names) {
            const auto it = known.find(name);
            if (it == known.end())
                Fail("未知的列 '" + name + "'（可用的列：" + kImportColumnsHelp + "）");
            if (it->second++) Fail("列 '" + name + "' 出现了两次");
        }
        for (const char* required : {"location_id", "yearsunrate"})
            if (!known[required]) Fail(std::string("缺少必需的列 '") + required + "'");
        int months = 0;
        for (const char* m : kMonthColumns) months += known[m];
        if (months != 0 && months != kMonths) Fail("月日照值的列 m01 到 m12 必须十二列一起出现");
        m_columns = names;
    }

    ImportRow ReadRow(const std::vector<std::string>& fields) const {
        if (fields.size() != m_columns.size())
            Fail("有 " + std::to_string(fields.size()) + " 个值，列名行有 " +
                 std::to_string(m_columns.size()) + " 列");
        ImportRow row;
        row.line = m_line;
        MonthSunRates months{};
        int monthsGiven = 0;
        for (size_t c = 0; c < fields.size(); ++c) {
            const std::string& column = m_columns[c];
            const std::string& value = fields[c];
            if (column == "location_id") {
                const auto key = ParseKey(value);
                if (!key) Fail("location_id '" + value + "' 不是 32 位整数");
                row.id = *key;
            } else if (column == "parent_id") {
                if (value.empty()) continue;
                row.parent = ParseKey(value);
                if (!row.parent) Fail("parent_id '" + value + "' 不是 32 位整数");
            } else if (column == "location_name") {
                if (!value.empty()) row.name = value;
            } else {
                const auto number = ParseNumber(value);
                const bool isMonth = column != "yearsunrate";
                if (isMonth && value.empty()) continue;
                if (!number) Fail(column + " '" + value + "' 不是数字");
                if (!IsSunRate(*number)) Fail(column + " '" + value + "' 不在 0 到 24 之间");
                if (!isMonth) {
                    row.yearSunRate = *number;
                } else {
                    months[std::stoi(column.substr(1)) - 1] = *number;
                    ++monthsGiven;
                }
            }
        }
        if (monthsGiven == kMonths)
            row.months = months;
        else if (monthsGiven != 0)
            Fail("月日照值必须十二个都填或者都不填");
        return row;
    }

    std::string m_path;
    std::vector<std::string> m_columns;
    int m_line = 0;
};

std::int64_t NextStamp(SqliteConnection& db, std::int64_t now) {
    SqliteStatement s(db, "SELECT max(changed) FROM cities");
    s.Step();
    return s.ColumnIsNull(0) ? now : std::max(now, s.ColumnInt64(0) + 1);
}

}  // namespace

void CreateSunrateDatabase(const std::string& path, const std::string& deliveredDatabase,
                           std::int64_t now) {
    if (Exists(path)) throw AppError("'" + path + "' 已经存在，没有覆盖它。");
    const std::vector<City> cities = DeliveredCities(deliveredDatabase);

    // Written under a temporary name beside the target, then linked to it: linking never
    // replaces a file that appeared meanwhile.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw AppError("无法创建 '" + path + "'：" + SystemErrorText(errno) + "。");
    close(fd);
    try {
        {
            auto db = SqliteConnection::Create(temporary);
            db->Execute(kSchema);
            db->Begin();
            SqliteStatement insert(*db, kInsertSql);
            for (const City& city : cities) WriteCity(insert, city, now);
            db->Commit();
        }
        if (link(temporary.c_str(), path.c_str()) != 0)
            throw AppError(errno == EEXIST
                               ? "'" + path + "' 已经存在，没有覆盖它。"
                               : "无法创建 '" + path + "'：" + SystemErrorText(errno) + "。");
    } catch (...) {
        unlink(temporary.c_str());
        throw;
    }
    unlink(temporary.c_str());
}

ImportSummary ImportSunrateCsv(const std::string& path, const std::string& csvPath,
                               std::int64_t now) {
    ImportFile file(csvPath);
    const std::vector<ImportRow> rows = file.Read();

    auto db = SqliteConnection::Open(path);
    if (!HasTable(*db, "cities")) throw AppError("'" + path + "' 不是日照系数服务器的数据库。");
    ImportSummary summary;
    summary.rows = static_cast<int>(rows.size());
    db->Begin();
    try {
        const std::int64_t stamp = NextStamp(*db, now);
        SqliteStatement select(*db, kSelectCitySql);
        SqliteStatement insert(*db, kInsertSql);
        for (const ImportRow& row : rows) {
            const std::optional<City> stored = StoredCity(select, row.id);
            City city = stored.value_or(City{row.id});
            if (!stored && (!row.parent || !row.name))
                file.FailAt(row.line, "新城市 " + std::to_string(row.id) +
                                          " 需要 parent_id 和 location_name");
            if (row.parent) {
                if (*row.parent == row.id)
                    file.FailAt(row.line, "城市 " + std::to_string(row.id) + " 不能是自己的上级");
                if (*row.parent != kTopLevel && !StoredCity(select, *row.parent))
                    file.FailAt(row.line, "上级城市 " + std::to_string(*row.parent) + " 不存在");
                city.parent = *row.parent;
            }
            if (row.name) city.name = *row.name;
            city.yearSunRate = row.yearSunRate;
            if (row.months) city.months = row.months;
            if (stored && city == *stored) continue;
            WriteCity(insert, city, stamp);
            ++summary.changed;
            summary.stamp = stamp;
        }
        db->Commit();
    } catch (...) {
        db->Rollback();
        throw;
    }
    return summary;
}

SunrateReader::SunrateReader(const std::string& path)
    : m_connection(SqliteConnection::OpenReadOnly(path)) {}

SunrateReader::~SunrateReader() = default;

std::vector<SunshineChange> SunrateReader::ChangesAfter(std::int64_t mark) {
    SqliteStatement select(*m_connection,
                           "SELECT location_id, parent_id, location_name, yearsunrate, changed, "
                           "m01, m02, m03, m04, m05, m06, m07, m08, m09, m10, m11, m12 "
                           "FROM cities WHERE changed > ? AND yearsunrate IS NOT NULL "
                           "ORDER BY changed, location_id");
    select.BindInt64(1, mark);
    std::vector<SunshineChange> changes;
    while (select.Step()) {
        SunshineChange& c = changes.emplace_back();
        c.locationId = static_cast<std::int32_t>(select.ColumnInt64(0));
        c.parentId = static_cast<std::int32_t>(select.ColumnInt64(1));
        c.locationName = std::string(select.ColumnText(2));
        c.yearSunRate = select.ColumnDouble(3);
        c.sunRateTime = select.ColumnInt64(4);
        if (!select.ColumnIsNull(5)) {
            c.monthSunRate.emplace();
            for (int m = 0; m < kMonths; ++m) (*c.monthSunRate)[m] = select.ColumnDouble(5 + m);
        }
    }
    return changes;
}

std::int64_t SunrateReader::DataVersion() {
    SqliteStatement pragma(*m_connection, "PRAGMA data_version");
    pragma.Step();
    return pragma.ColumnInt64(0);
}
