#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/SunshineAnswer.h"

class DataTable;
class TDMMain;

// The online update of the sunshine coefficients ("检查更新" of the sunshine screen): reads the
// update mark, asks the web server (main.WebHost) for every coefficient changed after it,
// checks the whole answer, merges it into the sunshine table (and the monthly values into the
// monthly table, when one is given and open), applies both in one transaction and stores the
// new mark. Answers the new mark, or nothing when the server answered with a status other than
// 200 (then nothing has changed). Failures are AppErrors: a stored mark that is no integer
// (before any request), a failed request or an unusable answer (nothing changed), a refused
// post or apply (the rows merged so far stay pending in the table; the mark is not stored).
std::optional<std::int64_t> RunSunshineUpdate(TDMMain& main, DataTable& sunshine,
                                              DataTable* months = nullptr);

// "http://" + host + "/forum/sunratexml.php?ud=" + the mark in decimal.
std::string SunshineUpdateAddress(const std::string& host, std::int64_t mark);

// Merges the changes in their order with the tables' display updates suspended: a city found
// by location_id gets the new avgtime only, another is appended with avgtime, city, location_id
// and parent_id; a change with monthly values replaces the city's row of the monthly table
// (an inactive monthly table, of a database without one, is left alone). Then applies both
// tables in one transaction and resumes display updates (on every path). Answers the larger of
// the mark and every sunratetime.
std::int64_t MergeSunshineChanges(DataTable& sunshine, DataTable* months,
                                  const std::vector<SunshineChange>& changes, std::int64_t mark);
