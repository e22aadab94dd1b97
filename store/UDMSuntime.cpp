#include "store/UDMSuntime.h"

#include "store/Schemas.h"

TDMSuntime* DMSuntime = nullptr;

TDMSuntime::TDMSuntime(const ConnectionManager& connections)
    : TDMInfoBase(connections, "suntime"), dtLocations(Schema, "locations") {
    AddSuntimeSchema(Schema);
    dtMaster.SetIndexFieldNames("location_id");
}
