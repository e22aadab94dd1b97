#include "store/UDMEquipment.h"

#include <set>

#include "app/AppError.h"
#include "store/Schemas.h"

TDMEquipment* DMEquipment = nullptr;

namespace {

constexpr EquipmentKind kKinds[] = {EquipmentKind::Module, EquipmentKind::Battery,
                                    EquipmentKind::Controller};

bool Editing(const DataTable& table) {
    return table.State() == DataTableState::Edit || table.State() == DataTableState::Insert;
}

double Real(const DataTable& t, int row, const char* field) {
    return t.ValueAt(row, t.FieldIndex(field)).AsFloat();
}

std::string Text(const DataTable& t, int row, const char* field) {
    return t.ValueAt(row, t.FieldIndex(field)).AsString();
}

ModuleModel ModuleAt(const DataTable& t, int row) {
    return {Text(t, row, "model"), Real(t, row, "wp"),  Real(t, row, "vmp"),  Real(t, row, "voc"),
            Real(t, row, "imp"),   Real(t, row, "isc"), Real(t, row, "price")};
}

BatteryModel BatteryAt(const DataTable& t, int row) {
    return {Text(t, row, "model"), Real(t, row, "voltage"), Real(t, row, "capacity"),
            Real(t, row, "price")};
}

ControllerModel ControllerAt(const DataTable& t, int row) {
    return {Text(t, row, "model"), Text(t, row, "ctype"),    Text(t, row, "voltages"),
            Real(t, row, "rated"), Real(t, row, "maxinput"), Real(t, row, "price")};
}

void CheckRow(EquipmentKind kind, const DataTable& t, int row) {
    switch (kind) {
        case EquipmentKind::Module:
            CheckModule(ModuleAt(t, row));
            break;
        case EquipmentKind::Battery:
            CheckBattery(BatteryAt(t, row));
            break;
        case EquipmentKind::Controller:
            CheckController(ControllerAt(t, row));
            break;
    }
}

const char* KindName(EquipmentKind kind) {
    switch (kind) {
        case EquipmentKind::Module:
            return "组件";
        case EquipmentKind::Battery:
            return "蓄电池";
        case EquipmentKind::Controller:
            return "控制器";
    }
    return "";
}

template <class T, class Read, class Check>
void AddValidRows(std::vector<T>& into, const DataTable& t, Read read, Check check) {
    if (!t.Active()) return;
    for (int row = 0; row < t.RecordCount(); ++row) {
        T value = read(t, row);
        try {
            check(value);
        } catch (const AppError&) {
            continue;
        }
        into.push_back(std::move(value));
    }
}

}  // namespace

TDMEquipment::TDMEquipment(const ConnectionManager& connections)
    : Schema(connections),
      dtModules(Schema, "equipment_modules"),
      dtBatteries(Schema, "equipment_batteries"),
      dtControllers(Schema, "equipment_controllers") {
    AddEquipmentSchema(Schema);
}

void TDMEquipment::Open() {
    for (EquipmentKind kind : kKinds)
        if (!Table(kind).Active()) Table(kind).Open();
}

DataTable& TDMEquipment::Table(EquipmentKind kind) {
    switch (kind) {
        case EquipmentKind::Module:
            return dtModules;
        case EquipmentKind::Battery:
            return dtBatteries;
        case EquipmentKind::Controller:
            return dtControllers;
    }
    return dtModules;
}

void TDMEquipment::NewRecord(EquipmentKind kind) {
    DataTable& table = Table(kind);
    if (Editing(table)) table.Post();
    table.Append();
}

void TDMEquipment::SaveRecord() {
    for (EquipmentKind kind : kKinds)
        if (Editing(Table(kind))) Table(kind).Post();
    for (EquipmentKind kind : kKinds) CheckRows(kind);
    DataTable::ApplyUpdates({&dtModules, &dtBatteries, &dtControllers});
}

void TDMEquipment::CancelRecord(EquipmentKind kind) {
    if (Editing(Table(kind))) Table(kind).Cancel();
}

void TDMEquipment::DeleteRecord(EquipmentKind kind) {
    DataTable& table = Table(kind);
    if (table.State() == DataTableState::Insert) {
        table.Cancel();
        return;
    }
    if (table.State() == DataTableState::Edit) table.Cancel();
    table.Delete();
}

bool TDMEquipment::HasUnsavedChanges() const {
    for (const DataTable* table : {&dtModules, &dtBatteries, &dtControllers}) {
        if (!table->Active()) continue;
        if (table->HasPendingChanges() || (Editing(*table) && table->Modified())) return true;
    }
    return false;
}

EquipmentLibrary TDMEquipment::Library() const {
    EquipmentLibrary library;
    AddValidRows(library.modules, dtModules, ModuleAt, CheckModule);
    AddValidRows(library.batteries, dtBatteries, BatteryAt, CheckBattery);
    AddValidRows(library.controllers, dtControllers, ControllerAt, CheckController);
    return library;
}

// Every row is checked, not only the changed ones: a row refused once must not slip through
// because it was saved by an older release or by hand.
void TDMEquipment::CheckRows(EquipmentKind kind) {
    DataTable& table = Table(kind);
    std::set<std::string> models;
    for (int row = 0; row < table.RecordCount(); ++row) {
        try {
            CheckRow(kind, table, row);
            const std::string model = Text(table, row, "model");
            if (!models.insert(model).second)
                throw AppError("型号“" + model + "”已经存在，同一类设备的型号不能重复。");
        } catch (const AppError& e) {
            table.SetRecNo(row);
            throw EquipmentRefusal(kind, std::string(KindName(kind)) + "：" + e.what());
        }
    }
}
