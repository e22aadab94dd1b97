#pragma once

#include <gtest/gtest.h>

#include <string>

#include "store/ConnectionManager.h"
#include "store/Sqlite.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

// A small database of the program's tables in a temporary folder, with "AnyDAC" pointing at it.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() {
        CreateDatabaseWithSql(DatabasePath(), kSmallStoreSql);
        connections.SetConnectionString(ConnectionManager::kDefaultDefinition,
                                        ConnectionManager::SqliteConnectionString(DatabasePath()));
    }

    std::string DatabasePath() const { return dir.File("tmpData.db"); }

    // The first column of the first row of a query on the file, as text ("" for no row).
    std::string Query(const std::string& sql) const {
        auto connection = SqliteConnection::Open(DatabasePath());
        SqliteStatement statement(*connection, sql);
        return statement.Step() ? std::string(statement.ColumnText(0)) : std::string();
    }

    TempFolder dir;
    ConnectionManager connections;
};
