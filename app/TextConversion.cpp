// Provisional; replaced by the sizing branch's conversions.
#include "app/TextConversion.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include "app/AppError.h"

std::int32_t StrToInt(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
        throw ConversionError("'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(v);
}

long double StrToFloat(const std::string& text, char) {
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    if (text.empty() || *end) throw ConversionError("'" + text + "' is not a valid floating point value");
    return v;
}

bool StrToBool(const std::string& text) {
    if (strcasecmp(text.c_str(), "true") == 0) return true;
    if (strcasecmp(text.c_str(), "false") == 0) return false;
    try {
        return StrToInt(text) != 0;
    } catch (const ConversionError&) {
        throw ConversionError("'" + text + "' is not a valid boolean value");
    }
}
