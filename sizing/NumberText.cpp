#include "sizing/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/AppError.h"
#include "app/TextConversion.h"

namespace {

constexpr int kDecimalDigits = 18;     // the decimal form the rounding starts from
constexpr int kSignificantShown = 10;  // at most this many significant digits are shown

// A magnitude as decimal digits: value = 0.d1d2d3... * 10^(exponent + 1),
// i.e. the first digit stands at the power `exponent`.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// The 18-significant-digit form, rounded to nearest by the C library.
DecimalDigits ToDecimalDigits(long double magnitude) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", kDecimalDigits - 1, magnitude);
    // "d.ddd...e+XX"; the decimal point depends on the C locale, so collect digits only.
    DecimalDigits result;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') result.digits += *p;
    if (*p == 'e') result.exponent = std::atoi(p + 1);
    return result;
}

// Keeps the first `keep` digits, rounding half up in magnitude on the next one.
// A carry out of the first digit raises the exponent. `keep` may be 0 or negative.
DecimalDigits RoundTo(const DecimalDigits& number, int keep) {
    if (keep < 0) return {"", number.exponent};  // the first dropped digit is a leading zero
    DecimalDigits result{number.digits.substr(0, static_cast<std::size_t>(keep)), number.exponent};
    if (static_cast<std::size_t>(keep) >= number.digits.size() || number.digits[keep] < '5')
        return result;
    int i = keep - 1;
    for (; i >= 0 && result.digits[i] == '9'; --i) result.digits[i] = '0';
    if (i >= 0) {
        ++result.digits[i];
    } else {
        result.digits.insert(result.digits.begin(), '1');
        result.digits.pop_back();
        if (result.digits.empty()) result.digits = "1";
        ++result.exponent;
    }
    return result;
}

// The digit standing at the decimal power `power`, '0' outside the kept digits.
char DigitAt(const DecimalDigits& number, int power) {
    const int index = number.exponent - power;
    if (index < 0 || index >= static_cast<int>(number.digits.size())) return '0';
    return number.digits[index];
}

std::string Scientific(DecimalDigits number, char decimalSeparator) {
    while (number.digits.size() > 1 && number.digits.back() == '0') number.digits.pop_back();
    std::string text(1, number.digits[0]);
    if (number.digits.size() > 1) {
        text += decimalSeparator;
        text.append(number.digits, 1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", number.exponent < 0 ? '-' : '+',
                  std::abs(number.exponent));
    return text + exponent;
}

}  // namespace

std::string FormatFixed(long double value, int decimals, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    decimals = std::clamp(decimals, 0, kDecimalDigits);
    const bool negative = std::signbit(value);

    DecimalDigits number{"", 0};
    if (value != 0) {
        const DecimalDigits full = ToDecimalDigits(std::fabs(value));
        // The last shown digit stands at 10^-decimals, unless the 10th significant digit
        // comes first.
        const int keep = std::min(full.exponent + 1 + decimals, kSignificantShown);
        number = RoundTo(full, keep);
    }
    const bool zero = number.digits.find_first_not_of('0') == std::string::npos;

    if (zero) number = {"", 0};

    std::string text = negative && !zero ? "-" : "";
    if (number.exponent + 1 > kSignificantShown) return text + Scientific(number, decimalSeparator);
    for (int power = std::max(number.exponent, 0); power >= 0; --power)
        text += DigitAt(number, power);
    if (decimals > 0) {
        text += decimalSeparator;
        for (int power = -1; power >= -decimals; --power) text += DigitAt(number, power);
    }
    return text;
}

std::string WithDecimalSeparator(const std::string& storedText, char decimalSeparator) {
    try {
        StrToFloat(storedText, '.');
    } catch (const ConversionError&) {
        return storedText;
    }
    std::string text = storedText;
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}
