#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sizing/DayModel.h"

// A system run day by day through a record: the battery starts full, each day gains the
// panel's yield and gives the load, is capped at its usable energy and cannot go below empty.
struct BatteryDesign {
    double panelW = 0;     // P, the computed panel power
    double usableWh = 0;   // U = battery AH x V x depth / 100
    double radiance = 0;   // G, the radiation entry
    int efficiency = 0;    // eta, percent
    double dailyLoad = 0;  // L, Wh a day
};

// What a run through the record found.
struct WeatherFigures {
    int firstYear = 0;
    int lastYear = 0;
    int years = 0;  // years with a line
    int days = 0;
    double guarantee = 0;  // 供电保证率, percent, unrounded
    int shortDays = 0;     // days without full supply
    double shortDaysPerYear = 0;
    int worstYear = 0;  // most days without full supply, the earliest on a tie
    int worstYearShortDays = 0;
    int longestRun = 0;    // consecutive days without full supply
    double fullShare = 0;  // percent of days that end full
    int filledDays = 0;    // days that took the month's mean
};

// The whole run with every figure.
WeatherFigures SimulateBattery(const TiltedRecord& record, const BatteryDesign& design);

// The run for the 供电保证率 alone (unrounded percent): what the searches repeat.
double SupplyGuarantee(const TiltedRecord& record, const BatteryDesign& design);

// One day of a year's run: the charge at the day's end in percent of U, and whether the load
// was fully supplied.
struct DayCharge {
    double percent = 0;
    bool shortDay = false;
};
// The days of one year of the run (the battery carried over from the years before).
std::vector<DayCharge> ChargeThroughYear(const TiltedRecord& record, const BatteryDesign& design,
                                         int year);

// Method three's search: the smallest multiple of 0.1 W whose 供电保证率 reaches target
// (percent) with the design's battery; none when even maxPanelW does not reach it.
std::optional<double> SmallestPanelFor(const TiltedRecord& record, BatteryDesign design,
                                       double target, double maxPanelW);

// One point of the reliability curve: a battery storing storageDays of the load and the
// smallest panel that reaches the target with it, priced.
struct CurvePoint {
    double storageDays = 0;
    double usableWh = 0;
    double nominalWh = 0;          // usable energy / depth: the AH x V a battery is priced on
    double nominalAH = 0;          // nominal energy / voltage
    std::optional<double> panelW;  // none where even the largest panel falls short
    double cost = 0;               // yuan, where a panel was found
};
struct CurvePrices {
    double panelPerW = 2.50;     // 组件单价（元/W）
    double batteryPerWh = 0.60;  // 蓄电池单价（元/Wh）, on the nominal AH x V
};
struct ReliabilityCurve {
    std::vector<CurvePoint> points;       // 1, 1.5, ... 10 days of load
    std::optional<std::size_t> cheapest;  // the lowest cost; the fewest storage days on a tie
};
// The curve for the design's load, radiation and efficiency, a battery of voltage V and
// discharge depth D (percent).
ReliabilityCurve FindReliabilityCurve(const TiltedRecord& record, const BatteryDesign& design,
                                      int voltage, int depth, double target, double maxPanelW,
                                      const CurvePrices& prices);
// Prices every point that has a panel and marks the cheapest (the fewest storage days on a tie).
void PriceCurve(ReliabilityCurve& curve, const CurvePrices& prices);
// "最省配置：电池板 362.0 W，蓄电池 285.7 AH，约 5019 元"
std::string CheapestLine(const CurvePoint& point, char decimalSeparator = '.');

// The panel's line: "历史天气（1970–2017）：供电保证率 99.91%，平均每年缺电 0.6 天，最长连续 15 天"
std::string WeatherLine(const WeatherFigures& figures, char decimalSeparator = '.');
// "供电保证率 99.91%" with two decimals, as every figure shows it.
std::string GuaranteeText(double guarantee, char decimalSeparator = '.');
