#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One element of the update server's answer: a city's sunshine coefficient as changed on the
// server. A key the element lacks reads as 0, 0.0 or empty text.
struct SunshineChange {
    std::int32_t locationId = 0;
    std::int32_t parentId = 0;
    std::string locationName;
    double yearSunRate = 0.0;
    std::int64_t sunRateTime = 0;  // Unix seconds of the change on the server
};

// Reads the whole answer body (UTF-8 JSON) before anything of it is used: it must be an array
// of objects whose keys "location_id", "parent_id" (integers of 32 bits), "sunratetime"
// (an integer Unix time within the years 1 to 9999), "location_name" (a string) and
// "yearsunrate" (a number) have those JSON types; other keys are ignored. Anything else is an
// AppError naming the element (counted from 0) and the key.
std::vector<SunshineChange> ParseSunshineAnswer(std::string_view body);
