#include "sizing/DailyRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/AppError.h"

static_assert(std::endian::native == std::endian::little, "the archive is little-endian");

namespace {

constexpr char kMagic[8] = {'S', 'O', 'L', 'V', 'D', 'G', 'H', '1'};
constexpr std::size_t kHeaderSize = 16;  // magic, city count, station count
constexpr std::size_t kCityEntrySize = 8 + 4 + 12 * 8;
constexpr std::size_t kStationEntrySize = 4 + 4 + 4 + 8;

template <class T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <class T>
T Take(const char*& in) {
    T value;
    std::memcpy(&value, in, sizeof(T));
    in += sizeof(T);
    return value;
}

[[noreturn]] void Unreadable(const std::string& path, const std::string& why) {
    throw AppError("无法读取逐日辐照数据文件“" + path + "”：" + why);
}

std::string ReadRange(const std::string& path, std::uint64_t offset, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Unreadable(path, "文件不存在或不可读。");
    std::string bytes(size, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(in.gcount()) != size) Unreadable(path, "文件不完整。");
    return bytes;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::uint16_t EncodeDay(const std::string& text) {
    if (text.empty()) return kInvalidDay;
    // Whole and decimal digits read apart, so that the value is kept exactly.
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') ++i;
    std::uint64_t thousandths = 0;
    int decimals = -1, digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9' || digits > 12) throw AppError("逐日辐照值“" + text + "”不是数。");
        if (decimals >= 0 && ++decimals > 3)
            throw AppError("逐日辐照值“" + text + "”的小数超过3位。");
        thousandths = thousandths * 10 + static_cast<unsigned>(c - '0');
        ++digits;
    }
    if (digits == 0) throw AppError("逐日辐照值“" + text + "”不是数。");
    for (int d = std::max(decimals, 0); d < 3; ++d) thousandths *= 10;
    if (negative && thousandths > 0) return kInvalidDay;  // below 0
    if (thousandths > static_cast<std::uint64_t>(kMaxDailyGhi * 1000)) return kInvalidDay;
    return static_cast<std::uint16_t>(thousandths);
}

void WriteDailyArchive(const std::string& path, const std::vector<ArchiveCity>& cities,
                       const std::vector<ArchiveStation>& stations) {
    std::vector<ArchiveCity> sortedCities = cities;
    std::sort(
        sortedCities.begin(), sortedCities.end(),
        [](const ArchiveCity& a, const ArchiveCity& b) { return a.locationId < b.locationId; });
    std::string out(kMagic, sizeof kMagic);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(sortedCities.size()));
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(stations.size()));
    for (const ArchiveCity& city : sortedCities) {
        const auto station = std::find_if(stations.begin(), stations.end(), [&](const auto& s) {
            return s.stationId == city.stationId;
        });
        if (station == stations.end())
            throw AppError("城市 " + std::to_string(city.locationId) + " 的气象站 " +
                           std::to_string(city.stationId) + " 没有逐日记录。");
        Put<std::int64_t>(out, city.locationId);
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(station - stations.begin()));
        for (double mean : city.monthMeans) Put<double>(out, mean);
    }
    std::uint64_t offset =
        kHeaderSize + sortedCities.size() * kCityEntrySize + stations.size() * kStationEntrySize;
    for (const ArchiveStation& station : stations) {
        std::size_t expected = 0;
        for (int year : station.years) expected += IsLeapYear(year) ? 366 : 365;
        if (expected != station.days.size() ||
            !std::is_sorted(station.years.begin(), station.years.end()))
            throw AppError("气象站 " + std::to_string(station.stationId) + " 的逐日记录不完整。");
        Put<std::int32_t>(out, station.stationId);
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(station.years.size()));
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(station.days.size()));
        Put<std::uint64_t>(out, offset);
        offset += 2 * (station.years.size() + station.days.size());
    }
    for (const ArchiveStation& station : stations) {
        for (std::uint16_t year : station.years) Put<std::uint16_t>(out, year);
        for (std::uint16_t day : station.days) Put<std::uint16_t>(out, day);
    }
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!file.flush()) {
            std::remove(temporary.c_str());
            throw AppError("无法写入“" + path + "”。");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        throw AppError("无法写入“" + path + "”：" + ec.message());
    }
}

DailyArchive::DailyArchive(std::string path) : m_path(std::move(path)) {
    std::ifstream in(m_path, std::ios::binary | std::ios::ate);
    if (!in) Unreadable(m_path, "文件不存在或不可读。");
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    if (fileSize < kHeaderSize) Unreadable(m_path, "不是逐日辐照数据文件。");
    const std::string header = ReadRange(m_path, 0, kHeaderSize);
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        Unreadable(m_path, "不是逐日辐照数据文件。");
    const char* p = header.data() + sizeof kMagic;
    const auto cityCount = Take<std::uint32_t>(p);
    const auto stationCount = Take<std::uint32_t>(p);
    const std::uint64_t indexSize =
        std::uint64_t{cityCount} * kCityEntrySize + std::uint64_t{stationCount} * kStationEntrySize;
    if (kHeaderSize + indexSize > fileSize) Unreadable(m_path, "文件不完整。");
    const std::string index = ReadRange(m_path, kHeaderSize, indexSize);
    p = index.data();
    m_cities.reserve(cityCount);
    for (std::uint32_t i = 0; i < cityCount; ++i) {
        CityEntry city{};
        city.locationId = Take<std::int64_t>(p);
        city.station = Take<std::uint32_t>(p);
        for (double& mean : city.monthMeans) mean = Take<double>(p);
        if (city.station >= stationCount) Unreadable(m_path, "索引有误。");
        m_cities.push_back(city);
    }
    m_stations.reserve(stationCount);
    for (std::uint32_t i = 0; i < stationCount; ++i) {
        StationEntry station{};
        station.stationId = Take<std::int32_t>(p);
        station.yearCount = Take<std::uint32_t>(p);
        station.dayCount = Take<std::uint32_t>(p);
        station.offset = Take<std::uint64_t>(p);
        const std::uint64_t end =
            station.offset + 2 * (std::uint64_t{station.yearCount} + station.dayCount);
        if (end > fileSize || station.yearCount > 1000 || station.dayCount > 366 * 1000)
            Unreadable(m_path, "索引有误。");
        m_stations.push_back(station);
    }
    std::sort(m_cities.begin(), m_cities.end(),
              [](const CityEntry& a, const CityEntry& b) { return a.locationId < b.locationId; });
}

const DailyArchive::CityEntry* DailyArchive::FindCity(std::int64_t locationId) const {
    const auto it = std::lower_bound(
        m_cities.begin(), m_cities.end(), locationId,
        [](const CityEntry& city, std::int64_t id) { return city.locationId < id; });
    return it != m_cities.end() && it->locationId == locationId ? &*it : nullptr;
}

bool DailyArchive::Knows(std::int64_t locationId) const { return FindCity(locationId) != nullptr; }

std::shared_ptr<const DailyRecord> DailyArchive::RecordOf(std::int64_t locationId) const {
    const CityEntry* city = FindCity(locationId);
    if (!city) return nullptr;
    const StationEntry& station = m_stations[city->station];
    const std::string bytes =
        ReadRange(m_path, station.offset, 2 * (std::size_t{station.yearCount} + station.dayCount));
    const char* p = bytes.data();
    auto record = std::make_shared<DailyRecord>();
    record->stationId = station.stationId;
    record->monthMeans = city->monthMeans;
    std::size_t days = 0;
    for (std::uint32_t i = 0; i < station.yearCount; ++i) {
        const int year = Take<std::uint16_t>(p);
        if (!record->years.empty() && year <= record->years.back())
            Unreadable(m_path, "年份顺序有误。");
        record->years.push_back(year);
        record->yearStart.push_back(days);
        days += IsLeapYear(year) ? 366 : 365;
    }
    record->yearStart.push_back(days);
    if (days != station.dayCount) Unreadable(m_path, "天数与年份不符。");
    record->ghi.resize(days);
    for (double& value : record->ghi) {
        const std::uint16_t day = Take<std::uint16_t>(p);
        value = day == kInvalidDay || day > kMaxDailyGhi * 1000
                    ? std::numeric_limits<double>::quiet_NaN()
                    : day / 1000.0;
    }
    return record;
}
