#pragma once

#include "store/DataTable.h"
#include "store/Schema.h"
#include "store/UDMBillBase.h"

// A bill module of two tables read through its own schema: the heads (dtMaster) and the lines
// of one head (dtDetail). The data layer does not link them; the module keeps them in step.
class TDMBillMasterDetailBase : public TDMBillBase {
public:
    ::Schema Schema;
    DataTable dtMaster;
    DataTable dtDetail;

protected:
    TDMBillMasterDetailBase(const ConnectionManager& connections, const char* masterName,
                            const char* detailName);
};
