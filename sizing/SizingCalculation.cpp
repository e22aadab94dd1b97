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

bool CalculateSizing(const SizingEntries& in, SizingSink& sink, char decimalSeparator) {
    // The order of the conversions and writes matters: a failure part-way keeps the results
    // already written, and each text is converted exactly where the panel converts it.
    if (in.sunRateValue == 0) {
        RefuseZeroSunRate();
        return false;
    }
    const double s = TextToDouble(in.sunRateText, decimalSeparator);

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
