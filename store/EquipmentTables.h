#pragma once

#include <string>

#include "sizing/Equipment.h"

class SqliteConnection;

// The equipment library's three tables: equipment_modules, equipment_batteries and
// equipment_controllers, keyed by the model, with their generic rows. The delivered database
// is built with them; an older copy gains them at start.

// The generic rows the tables start with: plain descriptive names, typical data-sheet values.
const EquipmentLibrary& GenericEquipment();

// Creates the three tables and fills them with the generic rows, inside the caller's
// transaction.
void CreateEquipmentTables(SqliteConnection& db);

// Brings a database made by an earlier release up to this one: every table this release adds
// that the file lacks is created with its rows, all in one transaction; tables the file has
// and every row in them stay as they are. Nothing is written when nothing is missing. A
// failure rolls everything back and passes the error on.
void AddMissingTables(SqliteConnection& db);

// Whether the file has the equipment tables.
bool HasEquipmentTables(SqliteConnection& db);

// The library as the tables hold it, each kind in the order of its rows; the generic rows when the
// file predates the tables (the program adds them at its next start).
EquipmentLibrary ReadEquipmentLibrary(SqliteConnection& db);

// The models last picked in the configuration window, kept in sys_conf ("equipment_module",
// "equipment_battery", "equipment_controller"); empty where none was picked.
struct ChosenEquipment {
    std::string module;
    std::string battery;
    std::string controller;
};

ChosenEquipment ReadChosenEquipment(SqliteConnection& db);
void WriteChosenEquipment(SqliteConnection& db, const ChosenEquipment& chosen);
