#include "sizing/WeatherCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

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
// its start, and the day's shortfall (0 on a day fully supplied). The same values as Run():
// std::min and std::max pick exactly what its comparisons pick, and compile to minsd/maxsd.
inline double Step(double e, double yield, double usable, double load, double& shortfall) {
    e = std::min(e + yield - load, usable);
    shortfall = std::max(0.0, -e);
    return std::max(e, 0.0);
}

// The run of days [from, to) from a charge; the nonzero shortfalls are written in day order
// from out on (never past to - from values), and their count is returned in written.
double RunDays(const TiltedRecord& record, const BatteryDesign& d, std::size_t from, std::size_t to,
               double e, double* out, std::size_t& written) {
    const double usable = d.usableWh, load = d.dailyLoad;
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i) {
        double shortfall;
        e = Step(e, Yield(d, record.sunshine[i]), usable, load, shortfall);
        out[n] = shortfall;  // kept only when nonzero: the next day writes over it otherwise
        n += shortfall > 0;
    }
    written = n;
    return e;
}

constexpr std::size_t kSegments = 8;

}  // namespace

double SupplyGuarantee(const TiltedRecord& record, const BatteryDesign& d) {
    // The record in eight parts run side by side, so that the processor works on eight chains
    // of days at once; the result is exactly that of the run in one piece. A part's true starting
    // charge is known only when the part before it has run, but every start lies between empty
    // and full, and a day's step never reverses the order of two charges: once a battery started
    // empty and one started full end a day with the same charge (a day that fills or empties
    // both), every start gives that charge from then on. So each part runs from that day on at
    // once, and only the days before it wait for the part before. The shortfalls are added in
    // day order at the end (days without one add nothing), as the run in one piece adds them.
    const std::size_t days = record.DayCount();
    const double usable = d.usableWh, load = d.dailyLoad;
    thread_local std::vector<double> shortBuffer;
    const double* sunshine = record.sunshine.data();
    // Each day's place holds at most one kept shortfall of its own part, so a part's kept
    // shortfalls fit in its own days' places; one more place takes the last day's write.
    shortBuffer.resize(days + 1);
    double* shorts = shortBuffer.data();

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
            const double yield = Yield(d, sunshine[i]);
            empty = Step(empty, yield, usable, load, ignored);
            full = Step(full, yield, usable, load, ignored);
        }
        known[k] = i;
        knownCharge[k] = empty == full ? empty : 0;
        if (empty != full) known[k] = start[k + 1];  // the whole part waits
    }

    // The known days of the eight parts, side by side while all eight have days left; each
    // part's kept shortfalls go to its known days' places.
    std::array<std::size_t, kSegments> afterCount{}, beforeCount{};
    std::array<double, kSegments> e = knownCharge;
    std::size_t common = days;
    for (std::size_t k = 0; k < kSegments; ++k) common = std::min(common, start[k + 1] - known[k]);
    {
        // The charges in pairs, so that every step of every chain is the same instruction on
        // two lanes, without branches. Each lane computes exactly what Yield() and Step()
        // compute: the same operations in the same order, the same comparisons. The divisions
        // of the yields do not wait for the charges, so they overlap the chains' work.
        using Pair = double __attribute__((vector_size(16)));
        using Mask = long long __attribute__((vector_size(16)));
        const Pair usables = {usable, usable}, loads = {load, load}, zeros = {0.0, 0.0};
        const double panel = d.panelW, radiance = d.radiance;
        const double efficiency = d.efficiency;
        std::array<std::size_t, kSegments> at{};  // where each part's next kept shortfall goes
        for (std::size_t k = 0; k < kSegments; ++k) at[k] = known[k];
        // A radiation entry of 1 multiplies by one, which changes no value: that loop skips it.
        const auto step = [&](Pair& charge, std::size_t k, std::size_t j, auto unitRadiance) {
            const Pair sun = {sunshine[known[k] + j], sunshine[known[k + 1] + j]};
            Pair lit = panel * sun;
            if constexpr (!decltype(unitRadiance)::value) lit = lit * radiance;
            const Pair yield = lit * efficiency / 100.0;
            Pair x = charge + yield - loads;
            // Written in the forms that compile to minpd and maxpd (the same picks as Step's).
            x = usables < x ? usables : x;
            const Pair negative = -x;
            const Pair shortfall = negative > zeros ? negative : zeros;
            charge = zeros > x ? zeros : x;
            shorts[at[k]] = shortfall[0];
            shorts[at[k + 1]] = shortfall[1];
            const Mask isShort = x < zeros;  // -1 where the day fell short (x < 0 ⇔ -x > 0)
            at[k] -= static_cast<std::size_t>(isShort[0]);
            at[k + 1] -= static_cast<std::size_t>(isShort[1]);
        };
        static_assert(kSegments == 8, "the loop below runs four pairs of chains");
        Pair c0 = {e[0], e[1]}, c1 = {e[2], e[3]}, c2 = {e[4], e[5]}, c3 = {e[6], e[7]};
        const auto run = [&](auto unitRadiance) {
            for (std::size_t j = 0; j < common; ++j) {
                step(c0, 0, j, unitRadiance);
                step(c1, 2, j, unitRadiance);
                step(c2, 4, j, unitRadiance);
                step(c3, 6, j, unitRadiance);
            }
        };
        if (radiance == 1.0)
            run(std::true_type{});
        else
            run(std::false_type{});
        e = {c0[0], c0[1], c1[0], c1[1], c2[0], c2[1], c3[0], c3[1]};
        for (std::size_t k = 0; k < kSegments; ++k) afterCount[k] = at[k] - known[k];
    }
    for (std::size_t k = 0; k < kSegments; ++k) {
        std::size_t written;
        e[k] = RunDays(record, d, known[k] + common, start[k + 1], e[k],
                       shorts + known[k] + afterCount[k], written);
        afterCount[k] += written;
    }

    // The waiting days, each part from the end of the one before; their kept shortfalls go to
    // the waiting days' own places, before the known days'.
    for (std::size_t k = 1; k < kSegments; ++k) {
        const double end =
            RunDays(record, d, start[k], known[k], e[k - 1], shorts + start[k], beforeCount[k]);
        if (known[k] == start[k + 1]) e[k] = end;  // the part ran whole here
    }

    double shortfall = 0;
    for (std::size_t k = 0; k < kSegments; ++k) {
        for (std::size_t i = 0; i < beforeCount[k]; ++i) shortfall += shorts[start[k] + i];
        for (std::size_t i = 0; i < afterCount[k]; ++i) shortfall += shorts[known[k] + i];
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
