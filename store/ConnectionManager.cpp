#include "store/ConnectionManager.h"

#include "app/AppError.h"
#include "store/Schema.h"

namespace {
constexpr const char* kDatabaseKey = "Database=";
}

ConnectionManager::ConnectionManager() {
    // Pointed at the database beside the executable at start-up.
    m_definitions[kDefaultDefinition] = SqliteConnectionString("data/tmpData.db");
}

void ConnectionManager::SetConnectionString(const std::string& definition,
                                            const std::string& connectionString) {
    auto it = m_definitions.find(definition);
    if (it == m_definitions.end())
        ThrowNotFound("connection definition", definition, "ConnectionDefinitions");
    it->second = connectionString;
}

const std::string& ConnectionManager::ConnectionString(const std::string& definition) const {
    auto it = m_definitions.find(definition);
    if (it == m_definitions.end())
        ThrowNotFound("connection definition", definition, "ConnectionDefinitions");
    return it->second;
}

std::unique_ptr<SqliteConnection> ConnectionManager::NewConnection(
    const std::string& definition) const {
    return SqliteConnection::Open(DatabasePathOf(ConnectionString(definition)));
}

std::string ConnectionManager::DatabasePathOf(const std::string& connectionString) {
    // The path is the last parameter and may itself hold ';' or '=': it runs to the final ';'.
    const auto start = connectionString.find(kDatabaseKey);
    if (start == std::string::npos)
        throw DatabaseError("连接字符串“" + connectionString + "”没有指明数据库文件。");
    std::string path =
        connectionString.substr(start + std::char_traits<char>::length(kDatabaseKey));
    if (!path.empty() && path.back() == ';') path.pop_back();
    if (path.empty())
        throw DatabaseError("连接字符串“" + connectionString + "”没有指明数据库文件。");
    return path;
}

std::string ConnectionManager::SqliteConnectionString(const std::string& databasePath) {
    return std::string(kDefaultDefinition) + "?AuxDriver=SQLite;" + kDatabaseKey + databasePath +
           ";";
}
