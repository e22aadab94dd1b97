#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sizing/DailyRecord.h"

struct SizingEntries;

// The daily archive of the program's data folder as the calculations use it: opened at the
// first question, a city's record read when it is asked for and kept for the next calculation
// of the same city. A missing or unreadable archive is no error here: every city then has no
// weather check, and the line tells why.
class CityWeather {
public:
    explicit CityWeather(std::string archivePath);

    // Gives the entries the record of the city (its location_id), or the reason why there is
    // none.
    void Attach(SizingEntries& entries, std::int64_t locationId);

private:
    std::string m_path;
    bool m_opened = false;
    std::optional<DailyArchive> m_archive;
    std::string m_failure;
    std::int64_t m_lastCity = 0;
    std::shared_ptr<const DailyRecord> m_lastRecord;
};
