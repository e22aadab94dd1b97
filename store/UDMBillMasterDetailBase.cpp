#include "store/UDMBillMasterDetailBase.h"

TDMBillMasterDetailBase::TDMBillMasterDetailBase(const ConnectionManager& connections,
                                                 const char* masterName, const char* detailName)
    : Schema(connections), dtMaster(Schema, masterName), dtDetail(Schema, detailName) {}
