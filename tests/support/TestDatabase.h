#pragma once

#include <string>

// Creates a database file at path and runs the given SQL in it (test set-up only: the program
// itself never creates a database file).
void CreateDatabaseWithSql(const std::string& path, const std::string& sql);

// The tables of the program with a few rows, enough for the store's own tests.
extern const char* const kSmallStoreSql;
