#pragma once

#include <map>
#include <memory>
#include <string>

#include "store/Sqlite.h"

// Named connection definitions. Every request opens a new connection (no pooling).
// A connection string has the form "AnyDAC?AuxDriver=SQLite;Database=<path>;".
class ConnectionManager {
public:
    static constexpr const char* kDefaultDefinition = "AnyDAC";

    ConnectionManager();

    void SetConnectionString(const std::string& definition, const std::string& connectionString);
    const std::string& ConnectionString(const std::string& definition) const;

    // Opens a new connection to the definition's database file; the file must exist.
    std::unique_ptr<SqliteConnection> NewConnection(
        const std::string& definition = kDefaultDefinition) const;

    // The database file named by a connection string's Database parameter.
    static std::string DatabasePathOf(const std::string& connectionString);
    // "AnyDAC?AuxDriver=SQLite;Database=" + path + ";"
    static std::string SqliteConnectionString(const std::string& databasePath);

private:
    std::map<std::string, std::string> m_definitions;
};
