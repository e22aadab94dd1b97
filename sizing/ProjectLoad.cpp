#include "sizing/ProjectLoad.h"

#include <charconv>
#include <cmath>

#include "app/TextConversion.h"
#include "sizing/Extended.h"
#include "sizing/SizingCalculation.h"

namespace {

// How closely the panel's product of power and working time must give the daily energy, Wh.
constexpr double kEnergyTolerance = 0.1;
// More decimals than a double holds would change nothing.
constexpr int kMaxWorkTimeDecimals = 17;
// Counts beyond this are held as this: any product with them is far beyond the largest total.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The line as the user finds it in the grid: by its 设备编号, or by its place without one.
std::string LineName(const EquipmentLine& line, std::size_t index) {
    const std::string number = Trimmed(line.equipmentNo);
    if (!number.empty()) return "设备编号“" + number + "”";
    return "第 " + std::to_string(index + 1) + " 行（未填设备编号）";
}

// A count of a line: empty is 0, otherwise digits only.
std::uint64_t LineCount(const std::string& text, const EquipmentLine& line, std::size_t index,
                        const char* caption) {
    const std::string digits = Trimmed(text);
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            throw ProjectLoadError(LineName(line, index) + "的" + caption + "“" + text +
                                   "”不是有效的数字：应为不带符号的整数。");
        value = value >= kSaturated / 10 ? kSaturated : value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// total + amount, refused beyond the largest total. amount may be up to kSaturated squared.
std::int64_t AddToTotal(std::int64_t total, unsigned __int128 amount, const EquipmentLine& line,
                        std::size_t index, const char* what, const char* unit) {
    const unsigned __int128 sum = static_cast<unsigned __int128>(total) + amount;
    if (sum > static_cast<unsigned __int128>(kMaxProjectTotal))
        throw ProjectLoadError(LineName(line, index) + "：加上这一行，" + what + "超过 " +
                               std::to_string(kMaxProjectTotal) + " " + unit + "，无法计算。");
    return static_cast<std::int64_t>(sum);
}

// An integer site field within limits; nothing for an empty field.
std::optional<std::string> SiteInteger(const std::string& text, const char* caption, int minimum,
                                       int maximum) {
    if (Trimmed(text).empty()) return std::nullopt;
    std::int32_t value = 0;
    try {
        value = StrToInt(text);
    } catch (const ConversionError&) {
        throw ProjectLoadError(std::string("工程的") + caption + "“" + text +
                               "”不是整数，无法填入快速计算面板。");
    }
    if (value < minimum || value > maximum)
        throw ProjectLoadError(std::string("工程的") + caption + " " + std::to_string(value) +
                               " 超出范围：应在 " + std::to_string(minimum) + " 到 " +
                               std::to_string(maximum) + " 之间。");
    return std::to_string(value);
}

// The shortest text that reads back as the same double, with the given separator.
std::string ShortestText(double value, char decimalSeparator) {
    char buf[64];
    std::string text(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
    if (const auto point = text.find('.'); point != std::string::npos)
        text[point] = decimalSeparator;
    return text;
}

std::optional<std::string> SiteSunRate(const std::string& text, char decimalSeparator) {
    if (Trimmed(text).empty()) return std::nullopt;
    double value = 0;
    try {
        value = ToDouble(StrToFloat(text, '.'));
    } catch (const AppError&) {
        throw ProjectLoadError("工程的日照系数“" + text + "”不是数字，无法填入快速计算面板。");
    }
    if (!(value >= kMinSunRate && value <= kMaxSunRate))
        throw ProjectLoadError("工程的日照系数 " + ShortestText(value, decimalSeparator) +
                               " 超出范围：应在 " + ShortestText(kMinSunRate, decimalSeparator) +
                               " 到 " + ShortestText(kMaxSunRate, decimalSeparator) + " 之间。");
    return ShortestText(value, decimalSeparator);
}

// daily energy / power with the fewest decimals for which the panel, multiplying the two
// editors' values as doubles, comes within the tolerance of the daily energy.
std::string WorkTimeText(const ProjectLoad& load, char decimalSeparator) {
    if (load.power == 0) return "0";  // no power, no energy: any time gives the same product
    const double power = static_cast<double>(load.power);  // exact up to kMaxProjectTotal
    const Extended hours = static_cast<Extended>(load.dailyEnergy) / load.power;
    for (int decimals = 0; decimals <= kMaxWorkTimeDecimals; ++decimals) {
        char buf[64];
        std::string text(
            buf,
            std::to_chars(buf, buf + sizeof buf, hours, std::chars_format::fixed, decimals).ptr);
        if (const auto point = text.find('.'); point != std::string::npos)
            text[point] = decimalSeparator;
        const double product = MultiplyDoubles(power, SpinValue(text, decimalSeparator));
        if (std::fabs(product - static_cast<double>(load.dailyEnergy)) <= kEnergyTolerance)
            return text;
    }
    throw ProjectLoadError(
        "设备列表的负载过大：平均每日工作时间无法写得足够精确，"
        "请分成几个工程计算。");
}

}  // namespace

ProjectLoad SumProjectLoad(const std::vector<EquipmentLine>& lines) {
    ProjectLoad load;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const EquipmentLine& line = lines[i];
        const std::uint64_t quantity = LineCount(line.quantity, line, i, "数量");
        const std::uint64_t power = LineCount(line.power, line, i, "功率");
        const std::uint64_t hours = LineCount(line.hours, line, i, "每日使用时间");
        // Each count is at most 2^62: the line's power fits in 128 bits, and so does its
        // energy once its power has been found within the largest total.
        const unsigned __int128 linePower = static_cast<unsigned __int128>(quantity) * power;
        load.power = AddToTotal(load.power, linePower, line, i, "总功率", "W");
        load.dailyEnergy =
            AddToTotal(load.dailyEnergy, linePower * hours, line, i, "每日耗电", "Wh");
        ++load.lines;
    }
    return load;
}

std::string ProjectLoadText(const ProjectLoad& load) {
    return "合计：" + std::to_string(load.lines) + " 项，总功率 " + std::to_string(load.power) +
           " W，每日耗电 " + std::to_string(load.dailyEnergy) + " Wh";
}

ProjectPanelEntries PrepareProjectPanelEntries(const ProjectLoad& load, const ProjectSite& site,
                                               char decimalSeparator) {
    ProjectPanelEntries entries;
    entries.rainDays = SiteInteger(site.rainDays, "连阴天数", kMinRainDays, kMaxRainDays);
    entries.vDeep = SiteInteger(site.vDeep, "放电深度", kMinVDeep, kMaxVDeep);
    entries.sunRate = SiteSunRate(site.sunRate, decimalSeparator);
    entries.loadPower = std::to_string(load.power);
    entries.workTime = WorkTimeText(load, decimalSeparator);
    return entries;
}
