#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The day-by-day global horizontal irradiation of a weather station, 1970-2017 where the source
// has it: the years that have a line in the source, in order, each with all its days.
struct DailyRecord {
    std::int32_t stationId = 0;
    std::vector<int> years;              // ascending; a year the source lacks is left out
    std::vector<std::size_t> yearStart;  // index of each year's 1 January in ghi; size years+1
    // MJ/m2 a day; NaN where the source has no value or one outside 0 to 45 MJ/m2.
    std::vector<double> ghi;
    // The city's monthly mean daily irradiation, kWh/m2, January to December: what a day
    // without a valid value takes.
    std::array<double, 12> monthMeans{};

    std::size_t DayCount() const { return ghi.size(); }
    int FirstYear() const { return years.empty() ? 0 : years.front(); }
    int LastYear() const { return years.empty() ? 0 : years.back(); }
};

// A day's value is valid from 0 to 45 MJ/m2.
inline constexpr double kMaxDailyGhi = 45;

bool IsLeapYear(int year);

// One station as the archive keeps it: its years and each day's value in thousandths of MJ/m2,
// kInvalidDay where it has none.
struct ArchiveStation {
    std::int32_t stationId = 0;
    std::vector<std::uint16_t> years;
    std::vector<std::uint16_t> days;  // every day of every year, in order
};
inline constexpr std::uint16_t kInvalidDay = 0xFFFF;

// A city's link to its station, with its monthly means for the days without a value.
struct ArchiveCity {
    std::int64_t locationId = 0;
    std::int32_t stationId = 0;
    std::array<double, 12> monthMeans{};
};

// A day's text from the source ("5.099", "" or "-1.2") as the archive keeps it; fails with an
// AppError for a text that is no number or has more than 3 decimals.
std::uint16_t EncodeDay(const std::string& text);

// Writes the archive file: a small index of cities and stations, then the stations' days as
// 16-bit values, so that one station is read with one seek. Fails with an AppError naming the
// path; a failure leaves no half-written file.
void WriteDailyArchive(const std::string& path, const std::vector<ArchiveCity>& cities,
                       const std::vector<ArchiveStation>& stations);

// The read-only archive of daily records beside the delivered database. Opening it reads the
// index only; a city's record is read when it is asked for.
class DailyArchive {
public:
    // Fails with an AppError when the file is missing, unreadable or not an archive.
    explicit DailyArchive(std::string path);

    // The record of a city's station, none for a city the archive does not know. Fails with an
    // AppError when the file has become unreadable.
    std::shared_ptr<const DailyRecord> RecordOf(std::int64_t locationId) const;
    bool Knows(std::int64_t locationId) const;
    std::size_t CityCount() const { return m_cities.size(); }

private:
    struct StationEntry {
        std::int32_t stationId;
        std::uint32_t yearCount;
        std::uint32_t dayCount;
        std::uint64_t offset;
    };
    struct CityEntry {
        std::int64_t locationId;
        std::uint32_t station;
        std::array<double, 12> monthMeans;
    };
    const CityEntry* FindCity(std::int64_t locationId) const;

    std::string m_path;
    std::vector<CityEntry> m_cities;  // by locationId
    std::vector<StationEntry> m_stations;
};

// The archive's file name in the program's data folder.
inline constexpr const char* kDailyArchiveFile = "data/dailyghi.bin";
