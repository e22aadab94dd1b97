#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/SunshineAnswer.h"

// The CSV file of `import`, read and checked before the database is touched: no network, no
// database, so that it can be tested and fuzzed on its own.

// The columns a CSV file for import may have.
inline constexpr const char* kImportColumnsHelp =
    "location_id, yearsunrate（必需）；parent_id, location_name（新城市必需）；"
    "m01 ... m12（可选，十二列一起出现）";

// parent_id of a province: the root of the city tree.
inline constexpr std::int64_t kTopLevelParent = -1;

// Appended to every refusal of an import: the database stays as it was.
inline constexpr const char* kNothingChanged = "没有做任何更改。";

// One city row of the file. Keys are positive 32-bit integers; a parent is -1 or positive;
// a name is UTF-8 without control characters; every value is a sunshine figure (0 to 24).
struct ImportRow {
    int line = 0;
    std::int64_t id = 0;
    std::optional<std::int64_t> parent;
    std::optional<std::string> name;
    double yearSunRate = 0;
    std::optional<MonthSunRates> months;
};

// Reads the whole text of `fileName` (UTF-8, comma-separated, '"' quotes a field; blank lines
// and lines starting with '#' are skipped; the first other line names the columns). A bad line
// or a key given twice is an AppError naming the file and the line.
std::vector<ImportRow> ParseSunrateImport(std::string_view text, const std::string& fileName);

// A decimal number with '.' (an exponent allowed), finite; nothing when the text is none.
std::optional<double> ParseSunrateNumber(std::string_view text);

// Valid UTF-8 without control characters (C0, DEL, C1): a name the city tree can show.
bool IsCleanCityName(std::string_view text);

// A city key the protocol carries and the program's tree accepts: 1 to 2^31-1.
bool IsCityKey(std::int64_t id);
// A parent key: the root marker -1 or a city key.
bool IsParentKey(std::int64_t id);

// The refusal of line `line` of `fileName`.
[[noreturn]] void FailImportLine(const std::string& fileName, int line, const std::string& what);

// A text of the file as it may appear in a message: at most 40 characters, control bytes
// escaped, so that a message shows what was wrong without carrying it.
std::string ShownValue(std::string_view text);
