#pragma once

#include <cstdint>
#include <string>

#include "app/DateTime.h"
#include "platform/VersionRecord.h"  // ReadFileVersionText

// A new primary-key text: a fresh GUID in upper-case hexadecimal, 36 characters without braces
// (hyphens at positions 9, 14, 19 and 24).
std::string NewGuidKey();

// The version text "a.b.c.d" of the running executable's version record; "0" without one.
std::string GetFileVersionText();

// 1970-01-01 00:00:00 plus the given seconds, exact to the millisecond, in the same zone as
// the argument. Days are split off by floor division, so a time before 1970 (a mark 0 shifted
// west of UTC) gives the right date: -1 is 1969-12-31 23:59:59.
DateTime UnixSecondsToDateTime(std::int64_t seconds);

// The local time's offset from UTC in seconds at this moment, positive east of Greenwich,
// daylight saving included when it is in force. Fails with an AppError carrying the system's
// text when the local time cannot be determined.
std::int32_t TimeZoneBiasSeconds();
