// The strict number texts and the fixed-decimal results. The first byte picks the decimal
// separator and the decimals; the rest is the text.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/AppError.h"
#include "app/TextConversion.h"
#include "fuzz/FuzzSupport.h"
#include "sizing/NumberText.h"
#include "sizing/SizingCalculation.h"

namespace {

// What FormatFixed may write: digits, one separator, a sign, an exponent, or INF/NAN.
void CheckFixedText(const std::string& text, char separator) {
    if (text == "INF" || text == "-INF" || text == "NAN") return;
    if (text.empty()) FuzzFailure("empty fixed text");
    for (const char c : text)
        if (!(c >= '0' && c <= '9') && c != separator && c != '-' && c != '+' && c != 'E')
            FuzzFailure("fixed text '" + text + "'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const int decimals = (data[0] >> 1) % 20;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    try {
        StrToInt(text);
    } catch (const ConversionError&) {
    }
    try {
        StrToInt64(text);
    } catch (const ConversionError&) {
    }
    try {
        StrToBool(text);
    } catch (const ConversionError&) {
    }
    try {
        const long double value = StrToFloat(text, separator);
        if (std::isnan(value)) FuzzFailure("NaN from '" + text + "'");
        const std::string fixed = FormatFixed(value, decimals, separator);
        CheckFixedText(fixed, separator);
        // A result that is written in full reads back as a number.
        if (fixed.find('E') == std::string::npos && std::isfinite(value))
            StrToFloat(fixed, separator);
    } catch (const ConversionError&) {
    }
    try {
        // Beyond a double's range or an infinity word: a conversion error, never a value.
        if (!std::isfinite(SpinValue(text, separator))) FuzzFailure("non-finite spin value");
    } catch (const ConversionError&) {
    }
    try {
        KilowattText(text, separator);
    } catch (const AppError&) {
    }
    return 0;
}
