#include "store/UDMUnit.h"

#include "store/Schemas.h"

TDMUnit* DMUnit = nullptr;

TDMUnit::TDMUnit(const ConnectionManager& connections) : TDMInfoBase(connections, "units") {
    AddUnitSchema(Schema);
    dtMaster.SetFields(UnitTableFields());
}
