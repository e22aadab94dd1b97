#pragma once

#include "store/UDMInfoBase.h"

// The sunshine coefficients of the city tree (dtMaster, "suntime") and the city tree with
// coordinates (dtLocations, "locations"), both kept in location_id order.
class TDMSuntime : public TDMInfoBase {
public:
    explicit TDMSuntime(const ConnectionManager& connections);

    DataTable dtLocations;
};

extern TDMSuntime* DMSuntime;
