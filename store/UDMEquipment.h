#pragma once

#include "app/AppError.h"
#include "sizing/Equipment.h"
#include "store/DataTable.h"
#include "store/Schema.h"

class ConnectionManager;

// The kinds of the equipment library, in the order the library screen shows them.
enum class EquipmentKind { Module = 0, Battery = 1, Controller = 2 };

// A row of the library refused on saving; the row is the current one of its kind's table.
class EquipmentRefusal : public AppError {
public:
    EquipmentRefusal(EquipmentKind kind, const std::string& text) : AppError(text), kind(kind) {}
    EquipmentKind kind;
};

// The equipment library's data module: one table per kind, edited with the record-editing
// operations of the reference screens. Saving checks every row of the three tables and writes
// their pending changes in one transaction: a row out of range is refused, becomes the current
// row of its table, and nothing is written.
class TDMEquipment {
public:
    explicit TDMEquipment(const ConnectionManager& connections);

    void Open();
    DataTable& Table(EquipmentKind kind);

    void NewRecord(EquipmentKind kind);
    void SaveRecord();
    void CancelRecord(EquipmentKind kind);
    void DeleteRecord(EquipmentKind kind);

    // Whether any of the tables holds changes not yet saved, or a changed row being edited.
    bool HasUnsavedChanges() const;

    // The rows as the tables hold them now, pending ones included; rows that would be refused
    // on saving are left out.
    EquipmentLibrary Library() const;

    ::Schema Schema;
    DataTable dtModules;
    DataTable dtBatteries;
    DataTable dtControllers;

private:
    void CheckRows(EquipmentKind kind);
};

extern TDMEquipment* DMEquipment;
