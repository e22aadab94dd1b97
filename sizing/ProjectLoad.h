#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/AppError.h"

// The load of a project's equipment list and what the quick calculation panel takes from a
// project: checked here, without any window, so that the panel receives only entries it can
// hold.

// A line or a project field that cannot give the panel a load: the text names the line by its
// 设备编号 or the project field by its caption.
class ProjectLoadError : public AppError {
public:
    using AppError::AppError;
};

// One equipment line as the projects screen holds it, posted or still being edited.
struct EquipmentLine {
    std::string equipmentNo;  // 设备编号, names the line in messages
    std::string quantity;     // 数量
    std::string power;        // 功率(W)
    std::string hours;        // 每日使用时间(H)
};

// The totals of an equipment list.
struct ProjectLoad {
    int lines = 0;
    std::int64_t power = 0;        // Σ 数量 × 功率, W
    std::int64_t dailyEnergy = 0;  // Σ 数量 × 功率 × 每日使用时间, Wh
};

// The largest total taken: every total up to it is held exactly by the panel's numbers.
inline constexpr std::int64_t kMaxProjectTotal = std::int64_t{1} << 53;

// Sums the lines. An empty quantity, power or hours counts as 0; any other text must be a whole
// number without sign (blanks around it are ignored), as the grid lets the user type. A text
// that is no such number, or a total beyond kMaxProjectTotal, fails with a ProjectLoadError
// naming the line.
ProjectLoad SumProjectLoad(const std::vector<EquipmentLine>& lines);

// The totals line of the projects screen, numbers written as the panel writes them:
// "合计：3 项，总功率 1010 W，每日耗电 8240 Wh".
std::string ProjectLoadText(const ProjectLoad& load);

// The project's site parameters as they stand in its editors; '.' is their decimal separator,
// as the project's fields are written.
struct ProjectSite {
    std::string rainDays;  // 连阴天数
    std::string sunRate;   // 日照系数
    std::string vDeep;     // 放电深度
};

// The panel's entries prepared from a project, each text ready for its control; an entry
// without a value leaves the panel's control as it is.
struct ProjectPanelEntries {
    std::string loadPower;                // edWP: the total power
    std::string workTime;                 // edWorkTime: daily energy / total power
    std::optional<std::string> rainDays;  // cbRainDays
    std::optional<std::string> vDeep;     // edVDeep
    std::optional<std::string> sunRate;   // edSunRate2, with the custom coefficient chosen
};

// The limits the panel's entries take a project's values within.
inline constexpr int kMinRainDays = 1;  // the rainy-days box offers 1 to 18
inline constexpr int kMaxRainDays = 18;
inline constexpr int kMinVDeep = 1;  // a percentage; 0 would divide by zero
inline constexpr int kMaxVDeep = 100;
inline constexpr double kMinSunRate = 0.5;  // the custom coefficient editor's limits
inline constexpr double kMaxSunRate = 24;

// The panel's entries for a load and a project's site. The working time gets as many decimals
// as it needs for the panel's product of power and time (two doubles) to give the daily energy
// within 0.1 Wh. An empty (or blank) site field gives no entry. A site field that is no number
// or lies outside the limits above fails with a ProjectLoadError naming it; so does a load whose
// working time cannot be written that closely.
ProjectPanelEntries PrepareProjectPanelEntries(const ProjectLoad& load, const ProjectSite& site,
                                               char decimalSeparator);
