#include "app/UCommon.h"

#include <uuid/uuid.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/AppError.h"
#include "app/ExecutablePath.h"
#include "app/SystemErrorText.h"

std::string NewGuidKey() {
    uuid_t uuid;
    uuid_generate(uuid);
    char text[37];
    uuid_unparse_upper(uuid, text);
    return std::string(text, 36);
}

std::string GetFileVersionText() { return ReadFileVersionText(ExecutablePath()); }

DateTime UnixSecondsToDateTime(std::int64_t seconds) {
    constexpr std::int64_t kDay = 86400;
    std::int64_t days = seconds / kDay;
    std::int64_t rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // The same arithmetic as EncodeDateTime, so equal times give equal values.
    const double whole = static_cast<double>(kUnixEpochDays + days);
    const double time = static_cast<double>(rest) * 1000.0 / (kSecondsPerDay * 1000.0);
    return DateTime{whole >= 0 ? whole + time : whole - time};
}

std::int32_t TimeZoneBiasSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    errno = 0;
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local))
        throw AppError(std::string("无法读取时区：") +
                       SystemErrorText(errno != 0 ? errno : EOVERFLOW));
    return static_cast<std::int32_t>(local.tm_gmtoff);
}
