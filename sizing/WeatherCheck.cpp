#include "sizing/WeatherCheck.h"

#include <algorithm>
#include <cmath>

#include "sizing/NumberText.h"

namespace {

// The yield of a day: P x H_T x G x eta / 100, Wh.
inline double Yield(const BatteryDesign& d, double sunshine) {
    return d.panelW * sunshine * d.radiance * d.efficiency / 100;
}

double GuaranteeOf(double shortfall, const BatteryDesign& d, std::size_t days) {
    const double demand = d.dailyLoad * static_cast<double>(days);
    if (!(demand > 0)) return 100;  // no load is always supplied
    return 100 * (1 - shortfall / demand);
}

// Runs the battery through the record, telling visit(day index, charge at the day's end,
// shortfall) about every day.
template <class Visit>
void Run(const TiltedRecord& record, const BatteryDesign& d, Visit&& visit) {
    double e = d.usableWh;
    const std::size_t days = record.DayCount();
    for (std::size_t i = 0; i < days; ++i) {
        e = e + Yield(d, record.sunshine[i]) - d.dailyLoad;
        double shortfall = 0;
        if (e >= d.usableWh) e = d.usableWh;
        if (e < 0) {
            shortfall = -e;
            e = 0;
        }
        visit(i, e, shortfall);
    }
}

constexpr double kPanelStep = 0.1;  // W

}  // namespace

double SupplyGuarantee(const TiltedRecord& record, const BatteryDesign& d) {
    double e = d.usableWh;
    double shortfall = 0;
    const double* sunshine = record.sunshine.data();
    const std::size_t days = record.DayCount();
    const double usable = d.usableWh, load = d.dailyLoad;
    for (std::size_t i = 0; i < days; ++i) {
        e = e + Yield(d, sunshine[i]) - load;
        // Without branches: whether a day ends full or short follows the weather, which no
        // branch predictor foresees. The same values as Run() for every e.
        e = usable < e ? usable : e;
        shortfall += e < 0 ? -e : 0.0;
        e = e < 0 ? 0.0 : e;
    }
    return GuaranteeOf(shortfall, d, days);
}

WeatherFigures SimulateBattery(const TiltedRecord& record, const BatteryDesign& d) {
    WeatherFigures f;
    f.firstYear = record.FirstYear();
    f.lastYear = record.LastYear();
    f.years = static_cast<int>(record.years.size());
    f.days = static_cast<int>(record.DayCount());
    f.filledDays = record.filledDays;
    double shortfall = 0;
    int fullDays = 0, run = 0;
    std::vector<int> shortByYear(record.years.size(), 0);
    std::size_t year = 0;
    Run(record, d, [&](std::size_t i, double e, double dayShortfall) {
        while (i >= record.yearStart[year + 1]) ++year;
        if (e >= d.usableWh) ++fullDays;
        if (dayShortfall > 0) {
            shortfall += dayShortfall;
            ++f.shortDays;
            ++shortByYear[year];
            f.longestRun = std::max(f.longestRun, ++run);
        } else {
            run = 0;
        }
    });
    f.guarantee = GuaranteeOf(shortfall, d, record.DayCount());
    if (f.years > 0) f.shortDaysPerYear = static_cast<double>(f.shortDays) / f.years;
    if (f.days > 0) f.fullShare = 100.0 * fullDays / f.days;
    for (std::size_t y = 0; y < shortByYear.size(); ++y)
        if (y == 0 || shortByYear[y] > f.worstYearShortDays) {
            f.worstYear = record.years[y];
            f.worstYearShortDays = shortByYear[y];
        }
    return f;
}

std::vector<DayCharge> ChargeThroughYear(const TiltedRecord& record, const BatteryDesign& d,
                                         int year) {
    const auto it = std::find(record.years.begin(), record.years.end(), year);
    if (it == record.years.end()) return {};
    const auto y = static_cast<std::size_t>(it - record.years.begin());
    const std::size_t from = record.yearStart[y], to = record.yearStart[y + 1];
    std::vector<DayCharge> days;
    days.reserve(to - from);
    Run(record, d, [&](std::size_t i, double e, double shortfall) {
        if (i >= from && i < to)
            days.push_back({d.usableWh > 0 ? 100 * e / d.usableWh : 0, shortfall > 0});
    });
    return days;
}

std::optional<double> SmallestPanelFor(const TiltedRecord& record, BatteryDesign d, double target,
                                       double maxPanelW) {
    // The 供电保证率 never falls as the panel grows: a larger yield leaves every day's charge
    // at least as high. So the smallest step is found by halving.
    const auto reaches = [&](long long step) {
        d.panelW = static_cast<double>(step) / 10;
        return SupplyGuarantee(record, d) >= target;
    };
    long long high = static_cast<long long>(std::ceil(maxPanelW / kPanelStep));
    if (!(high >= 0) || !reaches(high)) return std::nullopt;
    long long low = -1;  // known to fall short (a panel of -0.1 W is never enough)
    while (high - low > 1) {
        const long long middle = low + (high - low) / 2;
        (reaches(middle) ? high : low) = middle;
    }
    return static_cast<double>(high) / 10;
}

ReliabilityCurve FindReliabilityCurve(const TiltedRecord& record, const BatteryDesign& design,
                                      int voltage, int depth, double target, double maxPanelW,
                                      const CurvePrices& prices) {
    ReliabilityCurve curve;
    for (int half = 2; half <= 20; ++half) {
        CurvePoint point;
        point.storageDays = half / 2.0;
        point.usableWh = point.storageDays * design.dailyLoad;
        point.nominalWh = depth > 0 ? point.usableWh * 100 / depth : 0;
        point.nominalAH = voltage != 0 ? point.nominalWh / voltage : 0;
        BatteryDesign d = design;
        d.usableWh = point.usableWh;
        point.panelW = SmallestPanelFor(record, d, target, maxPanelW);
        curve.points.push_back(point);
    }
    PriceCurve(curve, prices);
    return curve;
}

void PriceCurve(ReliabilityCurve& curve, const CurvePrices& prices) {
    curve.cheapest.reset();
    for (std::size_t i = 0; i < curve.points.size(); ++i) {
        CurvePoint& point = curve.points[i];
        if (!point.panelW) continue;
        point.cost = *point.panelW * prices.panelPerW + point.nominalWh * prices.batteryPerWh;
        if (!curve.cheapest || point.cost < curve.points[*curve.cheapest].cost) curve.cheapest = i;
    }
}

std::string CheapestLine(const CurvePoint& point, char separator) {
    return "最省配置：电池板 " + FormatFixed(point.panelW.value_or(0), 1, separator) +
           " W，蓄电池 " + FormatFixed(point.nominalAH, 1, separator) + " AH，约 " +
           FormatFixed(point.cost, 0, separator) + " 元";
}

std::string GuaranteeText(double guarantee, char separator) {
    return "供电保证率 " + FormatFixed(guarantee, 2, separator) + "%";
}

std::string WeatherLine(const WeatherFigures& f, char separator) {
    return "历史天气（" + std::to_string(f.firstYear) + "–" + std::to_string(f.lastYear) +
           "）：" + GuaranteeText(f.guarantee, separator) + "，平均每年缺电 " +
           FormatFixed(f.shortDaysPerYear, 1, separator) + " 天，最长连续 " +
           std::to_string(f.longestRun) + " 天";
}
