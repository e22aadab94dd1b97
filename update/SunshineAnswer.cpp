#include "update/SunshineAnswer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/AppError.h"
#include "update/UpdateMark.h"

namespace {

using Json = nlohmann::json;

const char* const kUnusable = "更新服务器的回答无法使用：";
const char* const kNothingChanged = "没有做任何更改。";

std::string NumberText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "空值 null";
        case Json::value_t::object:
            return "对象";
        case Json::value_t::array:
            return "数组";
        case Json::value_t::string:
            return "字符串";
        case Json::value_t::boolean:
            return "布尔值 " + value.dump();
        default:
            return "数字 " + value.dump();
    }
}

std::string ElementName(size_t index) { return "第 " + std::to_string(index + 1) + " 个元素"; }

[[noreturn]] void FailKey(size_t element, const char* key, const std::string& problem) {
    throw AppError(kUnusable + ElementName(element) + "的键 \"" + key + "\" " + problem + "。" +
                   kNothingChanged);
}

// An integer key within [low, high]; absent reads as 0. A number with a fraction or exponent
// (5.0, 5e0) is no integer.
std::int64_t ReadInteger(const Json& element, size_t index, const char* key, std::int64_t low,
                         std::int64_t high) {
    const auto it = element.find(key);
    if (it == element.end()) return 0;
    if (!it->is_number_integer()) FailKey(index, key, "必须是整数，而不是" + Describe(*it));
    const bool fits = it->is_number_unsigned()
                          ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                          : it->get<std::int64_t>() >= low && it->get<std::int64_t>() <= high;
    if (!fits)
        FailKey(index, key,
                "超出范围：" + it->dump() + " 不在 " + std::to_string(low) + " 到 " +
                    std::to_string(high) + " 之间");
    return it->get<std::int64_t>();
}

std::int32_t ReadInt32(const Json& element, size_t index, const char* key) {
    return static_cast<std::int32_t>(ReadInteger(element, index, key,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

std::string ReadString(const Json& element, size_t index, const char* key) {
    const auto it = element.find(key);
    if (it == element.end()) return {};
    if (!it->is_string()) FailKey(index, key, "必须是字符串，而不是" + Describe(*it));
    return it->get<std::string>();
}

const char* const kSunRateRange = " 不在 0 到 24 之间";

// A sunshine figure; `what` names it within the key ("" for the key itself).
double SunRate(const Json& value, size_t index, const char* key, const std::string& what) {
    if (!value.is_number()) FailKey(index, key, what + "必须是数字，而不是" + Describe(value));
    const double rate = value.get<double>();
    if (!IsSunRate(rate)) FailKey(index, key, what + "超出范围：" + value.dump() + kSunRateRange);
    return rate;
}

double ReadSunRate(const Json& element, size_t index, const char* key) {
    const auto it = element.find(key);
    return it == element.end() ? 0.0 : SunRate(*it, index, key, "");
}

std::optional<MonthSunRates> ReadMonthSunRates(const Json& element, size_t index, const char* key) {
    const auto it = element.find(key);
    if (it == element.end()) return std::nullopt;
    MonthSunRates rates{};
    if (!it->is_array())
        FailKey(index, key, "必须是由 12 个数字组成的数组，而不是" + Describe(*it));
    if (it->size() != rates.size())
        FailKey(index, key, "必须有 12 个数值，而不是 " + std::to_string(it->size()) + " 个");
    for (size_t m = 0; m < rates.size(); ++m)
        rates[m] = SunRate((*it)[m], index, key, "的第 " + std::to_string(m + 1) + " 个数值");
    return rates;
}

// What the parser found wrong, without its own English wording.
[[noreturn]] void FailJson(const Json::exception& e) {
    std::string detail;
    if (const auto* parse = dynamic_cast<const Json::parse_error*>(&e))
        detail = "第 " + std::to_string(parse->byte) + " 个字节处无法解析";
    else if (e.id == 406)
        detail = "其中有一个数字超出了浮点数的范围";
    else
        detail = "无法解析";
    throw AppError("更新服务器的回答不是有效的 JSON：" + detail + "。" + kNothingChanged);
}

void AppendNumber(std::string& out, double value) { out += NumberText(value); }

}  // namespace

bool IsSunRate(double value) { return value >= kLowestSunRate && value <= kHighestSunRate; }

std::vector<SunshineChange> ParseSunshineAnswer(std::string_view body) {
    if (body.size() > kMaxSunshineAnswerBytes)
        throw AppError(kUnusable + std::string("它超过了 64 MiB 的上限。") + kNothingChanged);
    Json answer;
    try {
        answer = Json::parse(body);
    } catch (const Json::exception& e) {
        FailJson(e);
    }
    if (!answer.is_array())
        throw AppError(kUnusable + std::string("它必须是一个 JSON 数组，而不是") +
                       Describe(answer) + "。" + kNothingChanged);

    std::vector<SunshineChange> changes;
    changes.reserve(answer.size());
    for (size_t i = 0; i < answer.size(); ++i) {
        const Json& element = answer[i];
        if (!element.is_object())
            throw AppError(kUnusable + ElementName(i) + "必须是一个 JSON 对象，而不是" +
                           Describe(element) + "。" + kNothingChanged);
        SunshineChange& change = changes.emplace_back();
        change.locationId = ReadInt32(element, i, kKeyLocationId);
        change.parentId = ReadInt32(element, i, kKeyParentId);
        change.locationName = ReadString(element, i, kKeyLocationName);
        change.yearSunRate = ReadSunRate(element, i, kKeyYearSunRate);
        change.sunRateTime =
            ReadInteger(element, i, kKeySunRateTime, kFirstMarkTime, kLastMarkTime);
        change.monthSunRate = ReadMonthSunRates(element, i, kKeyMonthSunRate);
    }
    return changes;
}

std::string SunshineAnswerText(const std::vector<SunshineChange>& changes) {
    std::string out = "[";
    out.reserve(changes.size() * 200 + 2);
    for (const SunshineChange& c : changes) {
        if (out.size() > 1) out += ",\n";
        out += "{\"";
        out += kKeyLocationId;
        out += "\":" + std::to_string(c.locationId) + ",\"" + kKeyParentId +
               "\":" + std::to_string(c.parentId) + ",\"" + kKeyLocationName + "\":";
        out += Json(c.locationName).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ",\"";
        out += kKeyYearSunRate;
        out += "\":";
        AppendNumber(out, c.yearSunRate);
        out += ",\"";
        out += kKeySunRateTime;
        out += "\":" + std::to_string(c.sunRateTime);
        if (c.monthSunRate) {
            out += ",\"";
            out += kKeyMonthSunRate;
            out += "\":[";
            for (size_t m = 0; m < c.monthSunRate->size(); ++m) {
                if (m) out += ',';
                AppendNumber(out, (*c.monthSunRate)[m]);
            }
            out += ']';
        }
        out += '}';
    }
    return out + "]";
}
