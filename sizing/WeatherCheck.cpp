#include "sizing/WeatherCheck.h"

#include <algorithm>
#include <array>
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

namespace {

// One day of the battery, without branches (whether a day ends full or short follows the
// weather, which no branch predictor foresees): the charge at the day's end from the charge at
// its start, and the day's shortfall (0 on a day fully supplied). The same values as Run().
inline double Step(double e, double yield, double usable, double load, double& shortfall) {
    e = e + yield - load;
    e = usable < e ? usable : e;
    shortfall = e < 0 ? -e : 0.0;
    return e < 0 ? 0.0 : e;
}

// The run of days [from, to) from a charge, the nonzero shortfalls appended in day order.
double RunDays(const TiltedRecord& record, const BatteryDesign& d, std::size_t from, std::size_t to,
               double e, std::vector<double>& shortfalls) {
    for (std::size_t i = from; i < to; ++i) {
        double shortfall;
        e = Step(e, Yield(d, record.sunshine[i]), d.usableWh, d.dailyLoad, shortfall);
        if (shortfall > 0) shortfalls.push_back(shortfall);
    }
    return e;
}

constexpr std::size_t kSegments = 4;

}  // namespace

double SupplyGuarantee(const TiltedRecord& record, const BatteryDesign& d) {
    // The record in four parts run side by side, so that the processor works on four chains of
    // days at once; the result is exactly that of the run in one piece. A part's true starting
    // charge is known only when the part before it has run, but every start lies between empty
    // and full, and a day's step never reverses the order of two charges: once a battery started
    // empty and one started full end a day with the same charge (a day that fills or empties
    // both), every start gives that charge from then on. So each part runs from that day on at
    // once, and only the days before it wait for the part before. The shortfalls are added in
    // day order at the end (days without one add nothing), as the run in one piece adds them.
    const std::size_t days = record.DayCount();
    const double usable = d.usableWh, load = d.dailyLoad;
    std::array<std::size_t, kSegments + 1> start{};
    for (std::size_t k = 0; k <= kSegments; ++k) start[k] = k * days / kSegments;

    // Where each part's charge stops depending on its start, and that charge.
    std::array<std::size_t, kSegments> known{};
    std::array<double, kSegments> knownCharge{};
    known[0] = 0;
    knownCharge[0] = usable;
    for (std::size_t k = 1; k < kSegments; ++k) {
        double empty = 0, full = usable, ignored;
        std::size_t i = start[k];
        for (; i < start[k + 1] && empty != full; ++i) {
            const double yield = Yield(d, record.sunshine[i]);
            empty = Step(empty, yield, usable, load, ignored);
            full = Step(full, yield, usable, load, ignored);
        }
        known[k] = i;
        knownCharge[k] = empty == full ? empty : 0;
        if (empty != full) known[k] = start[k + 1];  // the whole part waits
    }

    // The known days of the four parts, side by side while all four have days left.
    std::array<std::vector<double>, kSegments> after, before;
    std::array<double, kSegments> e = knownCharge;
    std::size_t common = days;
    for (std::size_t k = 0; k < kSegments; ++k) common = std::min(common, start[k + 1] - known[k]);
    static_assert(kSegments == 4, "the loop below runs four chains");
    {
        // Written out chain by chain, so that the four charges stay in registers.
        const double* s0 = record.sunshine.data() + known[0];
        const double* s1 = record.sunshine.data() + known[1];
        const double* s2 = record.sunshine.data() + known[2];
        const double* s3 = record.sunshine.data() + known[3];
        double e0 = e[0], e1 = e[1], e2 = e[2], e3 = e[3];
        for (std::size_t j = 0; j < common; ++j) {
            double f0, f1, f2, f3;
            e0 = Step(e0, Yield(d, s0[j]), usable, load, f0);
            e1 = Step(e1, Yield(d, s1[j]), usable, load, f1);
            e2 = Step(e2, Yield(d, s2[j]), usable, load, f2);
            e3 = Step(e3, Yield(d, s3[j]), usable, load, f3);
            if (f0 > 0 || f1 > 0 || f2 > 0 || f3 > 0) {
                if (f0 > 0) after[0].push_back(f0);
                if (f1 > 0) after[1].push_back(f1);
                if (f2 > 0) after[2].push_back(f2);
                if (f3 > 0) after[3].push_back(f3);
            }
        }
        e = {e0, e1, e2, e3};
    }
    for (std::size_t k = 0; k < kSegments; ++k)
        e[k] = RunDays(record, d, known[k] + common, start[k + 1], e[k], after[k]);

    // The waiting days, each part from the end of the one before.
    for (std::size_t k = 1; k < kSegments; ++k) {
        const double end = RunDays(record, d, start[k], known[k], e[k - 1], before[k]);
        if (known[k] == start[k + 1]) e[k] = end;  // the part ran whole here
    }

    double shortfall = 0;
    for (std::size_t k = 0; k < kSegments; ++k) {
        for (double value : before[k]) shortfall += value;
        for (double value : after[k]) shortfall += value;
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
    const double usable = d.usableWh, load = d.dailyLoad;
    const double* sunshine = record.sunshine.data();
    double e = usable, shortfall = 0;
    int fullDays = 0, run = 0;
    for (std::size_t y = 0; y < record.years.size(); ++y) {
        int yearShortDays = 0;
        // Counted without branches, as the weather decides them.
        for (std::size_t i = record.yearStart[y]; i < record.yearStart[y + 1]; ++i) {
            double dayShortfall;
            e = Step(e, Yield(d, sunshine[i]), usable, load, dayShortfall);
            const bool shortDay = dayShortfall > 0;
            shortfall += dayShortfall;  // adds nothing on a day fully supplied
            fullDays += e >= usable;
            yearShortDays += shortDay;
            run = shortDay ? run + 1 : 0;
            f.longestRun = std::max(f.longestRun, run);
        }
        f.shortDays += yearShortDays;
        if (y == 0 || yearShortDays > f.worstYearShortDays) {  // the earliest wins a tie
            f.worstYear = record.years[y];
            f.worstYearShortDays = yearShortDays;
        }
    }
    f.guarantee = GuaranteeOf(shortfall, d, record.DayCount());
    if (f.years > 0) f.shortDaysPerYear = static_cast<double>(f.shortDays) / f.years;
    if (f.days > 0) f.fullShare = 100.0 * fullDays / f.days;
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
    return "历史天气（" + std::to_string(f.firstYear) + "–" + std::to_string(f.lastYear) + "）：" +
           GuaranteeText(f.guarantee, separator) + "，平均每年缺电 " +
           FormatFixed(f.shortDaysPerYear, 1, separator) + " 天，最长连续 " +
           std::to_string(f.longestRun) + " 天";
}
