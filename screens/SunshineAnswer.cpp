#include "screens/SunshineAnswer.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "app/AppError.h"
#include "screens/UpdateMark.h"

namespace {

using Json = nlohmann::json;

const char* const kNothingChanged = " Nothing was changed.";

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        default:
            return "the number " + value.dump();
    }
}

[[noreturn]] void FailKey(size_t element, const char* key, const std::string& problem) {
    throw AppError("The update server's answer is not usable: element " + std::to_string(element) +
                   ", key \"" + key + "\" " + problem + "." + kNothingChanged);
}

// An integer key within [low, high]; absent reads as 0. A number with a fraction or exponent
// (5.0, 5e0) is no integer.
std::int64_t ReadInteger(const Json& element, size_t index, const char* key, std::int64_t low,
                         std::int64_t high) {
    const auto it = element.find(key);
    if (it == element.end()) return 0;
    if (!it->is_number_integer()) FailKey(index, key, "must be an integer, not " + Describe(*it));
    const bool fits = it->is_number_unsigned()
                          ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                          : it->get<std::int64_t>() >= low && it->get<std::int64_t>() <= high;
    if (!fits)
        FailKey(index, key,
                "is out of range: " + it->dump() + " is not between " + std::to_string(low) +
                    " and " + std::to_string(high));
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
    if (!it->is_string()) FailKey(index, key, "must be a string, not " + Describe(*it));
    return it->get<std::string>();
}

double ReadNumber(const Json& element, size_t index, const char* key) {
    const auto it = element.find(key);
    if (it == element.end()) return 0.0;
    if (!it->is_number()) FailKey(index, key, "must be a number, not " + Describe(*it));
    return it->get<double>();
}

}  // namespace

std::vector<SunshineChange> ParseSunshineAnswer(std::string_view body) {
    Json answer;
    try {
        answer = Json::parse(body);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": keep the readable part.
        std::string detail = e.what();
        // "; last read: ..." may quote broken bytes of the body: leave it out.
        if (const auto end = detail.find("] ");
            detail.rfind("[json.", 0) == 0 && end != detail.npos)
            detail.erase(0, end + 2);
        if (const auto read = detail.find("; last read:"); read != detail.npos) detail.erase(read);
        throw AppError("The update server's answer is not valid JSON: " + detail + "." +
                       kNothingChanged);
    }
    if (!answer.is_array())
        throw AppError("The update server's answer is not usable: it must be a JSON array, not " +
                       Describe(answer) + "." + kNothingChanged);

    std::vector<SunshineChange> changes;
    changes.reserve(answer.size());
    for (size_t i = 0; i < answer.size(); ++i) {
        const Json& element = answer[i];
        if (!element.is_object())
            throw AppError("The update server's answer is not usable: element " +
                           std::to_string(i) + " must be a JSON object, not " + Describe(element) +
                           "." + kNothingChanged);
        SunshineChange& change = changes.emplace_back();
        change.locationId = ReadInt32(element, i, "location_id");
        change.parentId = ReadInt32(element, i, "parent_id");
        change.locationName = ReadString(element, i, "location_name");
        change.yearSunRate = ReadNumber(element, i, "yearsunrate");
        change.sunRateTime = ReadInteger(element, i, "sunratetime", kFirstMarkTime, kLastMarkTime);
    }
    return changes;
}
