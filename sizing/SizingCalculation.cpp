#include "sizing/SizingCalculation.h"

#include <cmath>

#include "app/AppError.h"
#include "app/MessageBox.h"
#include "app/TextConversion.h"
#include "sizing/Extended.h"
#include "sizing/NumberText.h"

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

}  // namespace

bool CalculateSizing(const SizingEntries& in, SizingSink& sink, char decimalSeparator) {
    // The order of the conversions and writes matters: a failure part-way keeps the results
    // already written, and each text is converted exactly where the panel converts it.
    if (in.sunRateValue == 0) {
        RefuseZeroSunRate();
        return false;
    }
    const double s = ToDouble(StrToFloat(in.sunRateText, decimalSeparator));

    const double e = MultiplyDoubles(in.loadPower, in.workTime);  // daily watt-hours, a double

    const Extended v = StrToInt(in.workVoltage);
    sink.WriteTotalAH(FormatFixed(Divide(e, v), kResultDecimals, decimalSeparator));

    Extended x = Multiply(100.0L, e);
    x = Multiply(x, StrToInt(in.rainDays));
    x = Divide(x, StrToInt(in.vDeep));
    x = Divide(x, StrToInt(in.chDays));
    x = Divide(x, s);
    x = Divide(x, StrToFloat(in.radiance, decimalSeparator));
    sink.WritePanelWP(FormatFixed(x, kResultDecimals, decimalSeparator));

    // R + 1 is an integer addition; in 64 bits it cannot wrap for 2147483647 rainy days.
    const std::int64_t rainDaysPlusOne = std::int64_t{StrToInt(in.rainDays)} + 1;
    Extended y = Multiply(100.0L, e);
    y = Multiply(y, static_cast<Extended>(rainDaysPlusOne));
    y = Divide(y, StrToInt(in.vDeep));
    y = Divide(y, StrToInt(in.workVoltage));
    sink.WriteUnitAH(FormatFixed(y, kResultDecimals, decimalSeparator));
    return true;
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
    try {
        const long double value = StrToFloat(text, decimalSeparator);
        const double stored = static_cast<double>(value);
        return std::isfinite(stored) ? stored : 0.0;
    } catch (const ConversionError&) {
        return 0.0;
    }
}
