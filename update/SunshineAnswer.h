#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The update answer: a JSON array of the cities whose sunshine figures changed on the server,
// read by the program and written by the coefficient server. This is its one description.

// The keys of an element.
inline constexpr const char* kKeyLocationId = "location_id";
inline constexpr const char* kKeyParentId = "parent_id";
inline constexpr const char* kKeyLocationName = "location_name";
inline constexpr const char* kKeyYearSunRate = "yearsunrate";
inline constexpr const char* kKeySunRateTime = "sunratetime";
inline constexpr const char* kKeyMonthSunRate = "monthsunrate";

// A sunshine figure is peak sun hours a day: 0 (no figure) to 24.
inline constexpr double kLowestSunRate = 0.0;
inline constexpr double kHighestSunRate = 24.0;
bool IsSunRate(double value);

// An answer larger than this is no real answer: the program stops reading it there.
inline constexpr std::size_t kMaxSunshineAnswerBytes = std::size_t{64} << 20;

// Mean daily sunshine of January to December.
using MonthSunRates = std::array<double, 12>;

// One element: a city's sunshine figures as changed on the server. A key the element lacks
// reads as 0, 0.0 or empty text; without monthly values the city's own stay as they are.
struct SunshineChange {
    std::int32_t locationId = 0;
    std::int32_t parentId = 0;
    std::string locationName;
    double yearSunRate = 0.0;
    std::int64_t sunRateTime = 0;  // Unix seconds of the change on the server
    std::optional<MonthSunRates> monthSunRate;
};

class TransferProgress;

// Reads the whole answer body (UTF-8 JSON) before anything of it is used: it must be an array
// of objects whose keys "location_id" (an integer of 32 bits above 0, which every element
// has), "parent_id" (an integer of 32 bits), "sunratetime" (an integer Unix time within the
// years 1 to 9999), "location_name" (a string), "yearsunrate" (a number from 0 to 24) and
// "monthsunrate" (12 numbers from 0 to 24) have those JSON types; other keys are ignored.
// Anything else is an AppError naming the element (counted from 1) and the key; so is a body
// larger than kMaxSunshineAnswerBytes. The body is read as a stream straight into the changes
// (no tree of the whole document); with a progress, the bytes read are reported and a cancel
// there stops the reading (OperationCancelled).
std::vector<SunshineChange> ParseSunshineAnswer(std::string_view body,
                                                TransferProgress* progress = nullptr);

// The answer the server sends for these changes, in their order.
std::string SunshineAnswerText(const std::vector<SunshineChange>& changes);
