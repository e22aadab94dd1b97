#pragma once

#include "store/UDMInfoBase.h"

// The measurement units ("units"): pGUID assigned by the database, unitname.
class TDMUnit : public TDMInfoBase {
public:
    explicit TDMUnit(const ConnectionManager& connections);
};

extern TDMUnit* DMUnit;
