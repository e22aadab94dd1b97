#include "store/EquipmentTables.h"

#include <iterator>

#include "store/Sqlite.h"

namespace {

// Each table this release adds, with the statement that makes it.
struct AddedTable {
    const char* name;
    const char* create;
};

constexpr AddedTable kEquipmentTables[] = {
    {"equipment_modules",
     "CREATE TABLE equipment_modules (\n"
     "    model TEXT NOT NULL PRIMARY KEY,\n"
     "    wp    REAL,\n"
     "    vmp   REAL,\n"
     "    voc   REAL,\n"
     "    imp   REAL,\n"
     "    isc   REAL,\n"
     "    price REAL\n"
     ")"},
    {"equipment_batteries",
     "CREATE TABLE equipment_batteries (\n"
     "    model    TEXT NOT NULL PRIMARY KEY,\n"
     "    voltage  REAL,\n"
     "    capacity REAL,\n"
     "    price    REAL\n"
     ")"},
    {"equipment_controllers",
     "CREATE TABLE equipment_controllers (\n"
     "    model    TEXT NOT NULL PRIMARY KEY,\n"
     "    ctype    TEXT,\n"
     "    voltages TEXT,\n"
     "    rated    REAL,\n"
     "    maxinput REAL,\n"
     "    price    REAL\n"
     ")"},
};

bool HasTable(SqliteConnection& db, const char* table) {
    SqliteStatement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    query.BindText(1, table);
    return query.Step();
}

void InsertGenericModules(SqliteConnection& db) {
    const EquipmentLibrary& rows = GenericEquipment();
    SqliteStatement module(db,
                           "INSERT INTO equipment_modules (model, wp, vmp, voc, imp, isc, price) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (const ModuleModel& m : rows.modules) {
        module.Reset();
        module.BindText(1, m.model);
        const double values[] = {m.wp, m.vmp, m.voc, m.imp, m.isc, m.price};
        for (int i = 0; i < 6; ++i) module.BindDouble(i + 2, values[i]);
        module.Step();
    }
}

void InsertGenericBatteries(SqliteConnection& db) {
    const EquipmentLibrary& rows = GenericEquipment();
    SqliteStatement battery(db,
                            "INSERT INTO equipment_batteries (model, voltage, capacity, price) "
                            "VALUES (?1, ?2, ?3, ?4)");
    for (const BatteryModel& b : rows.batteries) {
        battery.Reset();
        battery.BindText(1, b.model);
        battery.BindDouble(2, b.voltage);
        battery.BindDouble(3, b.capacity);
        battery.BindDouble(4, b.price);
        battery.Step();
    }
}

void InsertGenericControllers(SqliteConnection& db) {
    const EquipmentLibrary& rows = GenericEquipment();
    SqliteStatement controller(db,
                               "INSERT INTO equipment_controllers (model, ctype, voltages, rated, "
                               "maxinput, price) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const ControllerModel& c : rows.controllers) {
        controller.Reset();
        controller.BindText(1, c.model);
        controller.BindText(2, c.type);
        controller.BindText(3, c.systemVoltages);
        controller.BindDouble(4, c.ratedCurrent);
        controller.BindDouble(5, c.maxInputVoltage);
        controller.BindDouble(6, c.price);
        controller.Step();
    }
}

// Creates the table and fills it with its generic rows.
void CreateTable(SqliteConnection& db, size_t which) {
    db.Execute(kEquipmentTables[which].create);
    if (which == 0) InsertGenericModules(db);
    if (which == 1) InsertGenericBatteries(db);
    if (which == 2) InsertGenericControllers(db);
}

double Real(const SqliteStatement& row, int column) {
    return row.ColumnIsNull(column) ? 0 : row.ColumnDouble(column);
}

std::string Text(const SqliteStatement& row, int column) {
    return std::string(row.ColumnTextOrNull(column).value_or(""));
}

}  // namespace

const EquipmentLibrary& GenericEquipment() {
    // A 12.8 V lithium iron phosphate unit stands in for a 12 V lead-acid one: it is counted
    // as 12 V in a bank.
    static const EquipmentLibrary rows{
        {
            {"36片单晶组件 50W", 50, 18.0, 21.6, 2.78, 3.0, 130},
            {"36片单晶组件 100W", 100, 18.0, 21.6, 5.56, 6.0, 230},
            {"108片半片单晶组件 400W", 400, 31.0, 37.1, 12.9, 13.7, 720},
        },
        {
            {"铅酸蓄电池 12V 100AH", 12, 100, 600},
            {"铅酸蓄电池 12V 200AH", 12, 200, 1150},
            {"磷酸铁锂蓄电池 12.8V 100AH", 12, 100, 1300},
        },
        {
            {"PWM控制器 20A", kControllerPwm, "12/24", 20, 50, 80},
            {"PWM控制器 30A", kControllerPwm, "12/24", 30, 50, 110},
            {"MPPT控制器 40A", kControllerMppt, "12/24/48", 40, 150, 650},
        },
    };
    return rows;
}

void CreateEquipmentTables(SqliteConnection& db) {
    for (size_t i = 0; i < std::size(kEquipmentTables); ++i) CreateTable(db, i);
}

bool HasEquipmentTables(SqliteConnection& db) {
    for (const AddedTable& table : kEquipmentTables)
        if (!HasTable(db, table.name)) return false;
    return true;
}

void AddMissingTables(SqliteConnection& db) {
    // The common case, a file that is up to date, costs one look and writes nothing.
    if (HasEquipmentTables(db)) return;
    db.Begin();  // the write lock first: two starts at once cannot both add a table
    try {
        for (size_t i = 0; i < std::size(kEquipmentTables); ++i)
            if (!HasTable(db, kEquipmentTables[i].name)) CreateTable(db, i);
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

EquipmentLibrary ReadEquipmentLibrary(SqliteConnection& db) {
    if (!HasEquipmentTables(db)) return GenericEquipment();
    EquipmentLibrary library;
    SqliteStatement modules(db,
                            "SELECT model, wp, vmp, voc, imp, isc, price FROM equipment_modules");
    while (modules.Step())
        library.modules.push_back({Text(modules, 0), Real(modules, 1), Real(modules, 2),
                                   Real(modules, 3), Real(modules, 4), Real(modules, 5),
                                   Real(modules, 6)});
    SqliteStatement batteries(db,
                              "SELECT model, voltage, capacity, price FROM equipment_batteries");
    while (batteries.Step())
        library.batteries.push_back(
            {Text(batteries, 0), Real(batteries, 1), Real(batteries, 2), Real(batteries, 3)});
    SqliteStatement controllers(db,
                                "SELECT model, ctype, voltages, rated, maxinput, price FROM "
                                "equipment_controllers");
    while (controllers.Step())
        library.controllers.push_back({Text(controllers, 0), Text(controllers, 1),
                                       Text(controllers, 2), Real(controllers, 3),
                                       Real(controllers, 4), Real(controllers, 5)});
    return library;
}

namespace {

constexpr const char* kChosenKeys[] = {"equipment_module", "equipment_battery",
                                       "equipment_controller"};

}  // namespace

ChosenEquipment ReadChosenEquipment(SqliteConnection& db) {
    ChosenEquipment chosen;
    std::string* values[] = {&chosen.module, &chosen.battery, &chosen.controller};
    SqliteStatement select(db, "SELECT theValue FROM sys_conf WHERE theVar = ?1");
    for (int i = 0; i < 3; ++i) {
        select.Reset();
        select.BindText(1, kChosenKeys[i]);
        if (select.Step()) *values[i] = Text(select, 0);
    }
    return chosen;
}

void WriteChosenEquipment(SqliteConnection& db, const ChosenEquipment& chosen) {
    const std::string* values[] = {&chosen.module, &chosen.battery, &chosen.controller};
    db.Begin();
    try {
        SqliteStatement upsert(db,
                               "INSERT INTO sys_conf (theVar, theValue) VALUES (?1, ?2) "
                               "ON CONFLICT (theVar) DO UPDATE SET theValue = excluded.theValue");
        for (int i = 0; i < 3; ++i) {
            upsert.Reset();
            upsert.BindText(1, kChosenKeys[i]);
            upsert.BindText(2, *values[i]);
            upsert.Step();
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}
