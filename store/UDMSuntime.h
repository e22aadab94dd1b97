#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "store/UDMInfoBase.h"

// The 12 monthly mean daily sunshine values of a city on the horizontal, January to December,
// in kWh/m2/day.
using MonthlySunshine = std::array<double, 12>;

// The sunshine coefficients of the city tree (dtMaster, "suntime"), the city tree with
// coordinates (dtLocations, "locations") and the cities' monthly sunshine (dtMonths,
// "sunmonths"), all kept in location_id order.
class TDMSuntime : public TDMInfoBase {
public:
    explicit TDMSuntime(const ConnectionManager& connections);

    // Opens dtMonths where the database has the monthly table. A database made before it
    // existed opens as well: dtMonths then stays inactive and no city has monthly values.
    void OpenMonths();

    // The 12 values of a city; none when the city has no row, a month is empty or 0 or less,
    // or dtMonths is not open. Moves the current row of dtMonths.
    std::optional<MonthlySunshine> MonthsOf(std::int64_t locationId);

    DataTable dtLocations;
    DataTable dtMonths;
};

// The 12 values of a city in a monthly sunshine table (see TDMSuntime::MonthsOf).
std::optional<MonthlySunshine> FindMonthlySunshine(DataTable& months, std::int64_t locationId);

extern TDMSuntime* DMSuntime;
