#include "sizing/SizingCalculation.h"

#include <cmath>

#include "app/AppError.h"
#include "app/MessageBox.h"
#include "app/TextConversion.h"
#include "sizing/Extended.h"
#include "sizing/NumberText.h"
#include "sizing/SizingMethods.h"
#include "sizing/TiltedSunshine.h"

namespace {

constexpr int kResultDecimals = 1;

void RefuseZeroSunRate() {
    MessageRequest request;
    request.caption = "提示";
    request.text = "日照系数不能为0。";
    request.buttons = MsgButtons::Ok;
    request.icon = MsgIcon::None;
    request.defaultButton = 2;  // MB_DEFBUTTON2, as the original flags say; only OK is shown
    Messages().Show(request);
}

[[noreturn]] void RefuseAsNoNumber(const std::string& text) {
    throw ConversionError("'" + text + "' is not a valid floating point value");
}

// "inf", "-Infinity", "NaN": texts the C library would take for numbers, the editors not.
bool IsNonFiniteWord(const std::string& text) {
    std::string word;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '+' && c != '-')
            word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return word == "inf" || word == "infinity" || word == "nan";
}

}  // namespace

double TextToDouble(const std::string& text, char decimalSeparator) {
    const double value = static_cast<double>(StrToFloat(text, decimalSeparator));
    if (!std::isfinite(value)) RefuseAsNoNumber(text);
    return value;
}

bool CalculateSizing(const SizingEntries& entries, SizingSink& sink, char decimalSeparator) {
    return RunSizing(entries, sink, decimalSeparator).has_value();
}

namespace {

// The tilt entry: the best tilt (none) or a whole degree from 0 to 90.
std::optional<int> ParseTilt(const std::string& text) {
    if (text == kBestTiltText) return std::nullopt;
    std::int32_t degrees = -1;
    try {
        degrees = StrToInt(text);
    } catch (const ConversionError&) {
    }
    if (degrees < 0 || degrees > TiltedSunshine::kMaxTilt)
        throw ConversionError("安装倾角“" + text + "”无效：应为“最佳”或0到90之间的整数。");
    return degrees;
}

std::string MonthName(const DesignSunshine& design) {
    return design.month == 0 ? "全年" : std::to_string(design.month) + "月";
}

std::string DesignLine(const DesignSunshine& design, char separator) {
    const std::string sunshine = FormatFixed(design.sunshine, 2, separator);
    if (!design.monthly) return "设计月份：全年（" + sunshine + "）";
    return "设计月份：" + MonthName(design) + "（" + sunshine + " kWh/m²，倾角 " +
           std::to_string(design.tilt) + "°）";
}

// The battery's recharge in the design month with the unrounded panel power:
// days = E x R / (P x H x G x eta / 100 - E); none where the yield does not exceed the load.
std::optional<Extended> RechargeDays(const SizingResult& r) {
    Extended yield = Multiply(r.panelWP, r.design.sunshine);
    yield = Multiply(yield, r.radiance);
    yield = Divide(Multiply(yield, r.efficiency), 100.0L);
    const Extended surplus = yield - r.dailyLoad;
    if (!(surplus > 0)) return std::nullopt;
    return Divide(Multiply(r.dailyLoad, r.rainDays), surplus);
}

std::string RechargeLine(const SizingResult& r, char separator) {
    if (!r.rechargeDays)
        return "充满天数：无法充满（" +
               (r.design.monthly ? MonthName(r.design) : std::string("日均")) +
               "发电量低于每日负载）";
    return "充满天数：" + FormatFixed(*r.rechargeDays, kResultDecimals, separator) + " 天（" +
           MonthName(r.design) + "）";
}

// The design run day by day through the city's record, where it has one.
void CheckWeather(SizingResult& r, const SizingEntries& in) {
    r.weatherLine = WeatherUnavailableLine(in);
    if (!r.weatherLine.empty()) return;
    if (!r.weather) {  // method three has run it already for its search
        WeatherResult weather;
        weather.record = std::make_shared<const TiltedRecord>(
            TiltRecord(*in.dailyRecord, *in.latitude, r.design.tilt));
        weather.voltage = StrToInt(in.workVoltage);
        weather.depth = StrToInt(in.vDeep);
        weather.battery = {0, static_cast<double>(r.unitAH) * weather.voltage * weather.depth / 100,
                           static_cast<double>(r.radiance), r.efficiency, r.dailyLoad};
        weather.panelLimitW = static_cast<double>(MethodTwoPanelPower(r)) * 100;
        r.weather = std::move(weather);
    }
    r.weather->battery.panelW = static_cast<double>(r.panelWP);
    r.weather->figures = SimulateBattery(*r.weather->record, r.weather->battery);
    r.weatherLine = WeatherLine(r.weather->figures);
}

void FinishCheck(SizingResult& r, const SizingEntries& in, double sunRate, char separator) {
    if (!MethodOf(r.method).SizesOnDesignMonth()) r.design = FindDesignSunshine(in, sunRate);
    r.rechargeDays = RechargeDays(r);
    r.designLine = DesignLine(r.design, separator);
    r.rechargeLine = RechargeLine(r, separator);
    CheckWeather(r, in);
}

}  // namespace

DesignSunshine FindDesignSunshine(const SizingEntries& in, double sunRate) {
    DesignSunshine design;
    if (!in.standardCoefficient || !in.cityMonths || !in.latitude) {
        design.sunshine = sunRate;
        design.months.fill(sunRate);
        return design;
    }
    const TiltedSunshine site(*in.cityMonths, *in.latitude);
    const std::optional<int> tilt = ParseTilt(in.tilt);
    design.monthly = true;
    design.bestTilt = !tilt;
    design.tilt = tilt ? *tilt : site.BestTilt();
    design.months = site.At(design.tilt);
    const int smallest = SmallestMonth(design.months);
    design.month = smallest + 1;
    design.sunshine = design.months[static_cast<size_t>(smallest)];
    return design;
}

double SizingResult::DailyYield(int month) const {
    const Extended yield =
        panelWP * design.months[static_cast<size_t>(month)] * radiance * efficiency / 100;
    return static_cast<double>(yield);
}

std::optional<SizingResult> RunSizing(const SizingEntries& in, SizingSink& sink,
                                      char decimalSeparator) {
    // The order of the conversions and writes matters: a failure part-way keeps the results
    // already written, and each text is converted exactly where the panel converts it.
    if (in.sunRateValue == 0) {
        RefuseZeroSunRate();
        return std::nullopt;
    }
    const SizingMethodDefinition& method = MethodOf(in.method);
    method.CheckEntries(in);
    SizingResult r;
    r.entries = in;
    r.method = in.method;
    r.efficiency = in.efficiency;
    const double s = TextToDouble(in.sunRateText, decimalSeparator);

    const double e = MultiplyDoubles(in.loadPower, in.workTime);  // daily watt-hours, a double
    r.dailyLoad = e;

    const Extended v = StrToInt(in.workVoltage);
    r.totalAH = Divide(e, v);
    r.totalAHText = FormatFixed(r.totalAH, kResultDecimals, decimalSeparator);
    sink.WriteTotalAH(r.totalAHText);

    const Extended x = method.PanelPower(r, in, s, decimalSeparator);
    r.panelWP = x;
    r.panelWPText = FormatFixed(x, kResultDecimals, decimalSeparator);
    sink.WritePanelWP(r.panelWPText);

    // R + 1 is an integer addition; in 64 bits it cannot wrap for 2147483647 rainy days.
    const std::int64_t rainDaysPlusOne = std::int64_t{StrToInt(in.rainDays)} + 1;
    Extended y = Multiply(100.0L, e);
    y = Multiply(y, static_cast<Extended>(rainDaysPlusOne));
    y = Divide(y, StrToInt(in.vDeep));
    y = Divide(y, StrToInt(in.workVoltage));
    r.unitAH = y;
    r.unitAHText = FormatFixed(y, kResultDecimals, decimalSeparator);
    sink.WriteUnitAH(r.unitAHText);

    FinishCheck(r, in, s, decimalSeparator);
    return r;
}

std::optional<std::int32_t> ProposeChDays(const std::string& rainDaysText) {
    const std::int32_t rainDays = StrToInt(rainDaysText);
    if (rainDays < 1 || rainDays > static_cast<std::int32_t>(ChDaysByRainDays.size()))
        return std::nullopt;
    return ChDaysByRainDays[static_cast<std::size_t>(rainDays - 1)];
}

std::string KilowattText(const std::string& panelWPText, char decimalSeparator) {
    const Extended kilowatts = Divide(StrToFloat(panelWPText, decimalSeparator), 1000.0L);
    return FormatFixed(kilowatts, 3, decimalSeparator);
}

double SpinValue(const std::string& text, char decimalSeparator) {
    long double value = 0;
    try {
        value = StrToFloat(text, decimalSeparator);
    } catch (const ConversionError&) {
        if (IsNonFiniteWord(text)) throw;
        return 0.0;  // empty, or a number still being typed
    }
    const double stored = static_cast<double>(value);
    if (!std::isfinite(stored)) RefuseAsNoNumber(text);
    return stored;
}
