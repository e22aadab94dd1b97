#pragma once

#include <string>

// Builds the database file delivered with the program from the data source folder:
// schema.sql (the tables) and the seed rows in seed/cities.csv, seed/sunmonths.csv,
// seed/units.csv and seed/sys_conf.csv, and the equipment library's tables with their generic
// rows (store/EquipmentTables.h). All rows go in with one transaction, into a temporary file in the
// database's folder that is renamed into place at the end, so a half-written database never
// appears under the real name. Fails with an AppError naming the path when the file already
// exists (it holds a user's projects) and leaves that file untouched.
void CreateDeliveredDatabase(const std::string& databasePath, const std::string& dataSourceFolder);
