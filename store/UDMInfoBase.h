#pragma once

#include "store/DataTable.h"
#include "store/Schema.h"

// A data module of one main table with the four record-editing operations of the reference
// screens. Its schema reads through the main module's connection manager.
class TDMInfoBase {
public:
    virtual ~TDMInfoBase() = default;

    void NewRecord();
    void SaveRecord();
    void CancelRecord();
    void DeleteRecord();

    ::Schema Schema;
    DataTable dtMaster;

protected:
    TDMInfoBase(const ConnectionManager& connections, const char* masterName);
};
