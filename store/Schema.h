#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/FieldValue.h"
#include "store/Sqlite.h"

class ConnectionManager;

struct ParamDef {
    std::string name;
    FieldType type = FieldType::Text;
    FieldValue defaultValue = FieldValue(std::string());
};

// A named SELECT of a schema: the statement as stored, its parameters and fields, and the table
// that generated INSERT, UPDATE and DELETE statements address.
struct DatasetDef {
    std::string name;
    std::string connection;  // connection definition name
    std::string targetTable;
    std::string statement;
    std::vector<ParamDef> params;
    std::vector<FieldDef> fields;
};

// A named statement without results (an UPDATE), with its parameters in order.
struct CommandDef {
    std::string name;
    std::string statement;
    std::vector<ParamDef> params;
};

// A parameter being set before a dataset is opened or a command executed.
class Param {
public:
    explicit Param(ParamDef def) : m_def(std::move(def)), m_value(m_def.defaultValue) {}
    const std::string& Name() const { return m_def.name; }
    FieldType Type() const { return m_def.type; }
    const FieldValue& Value() const { return m_value; }
    void SetValue(FieldValue value) { m_value = std::move(value); }
    void SetAsString(const std::string& v) { m_value = v; }
    void SetAsInteger(std::int64_t v) { m_value = v; }
    void SetAsFloat(double v) { m_value = v; }
    void SetAsDateTime(DateTime v) { m_value = v; }

private:
    ParamDef m_def;
    FieldValue m_value;
};

// An opened read of a schema dataset on a caller's connection: set parameters, open, read the
// first row's fields, close.
class SchemaQuery {
public:
    SchemaQuery(SqliteConnection& connection, const DatasetDef& def);
    Param& ParamByName(const std::string& name);
    void Open();
    void Close();
    bool Active() const { return m_active; }
    bool IsEmpty() const { return m_rows.empty(); }
    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    // A field of the first row.
    const FieldValue& FieldByName(const std::string& name) const;

private:
    SqliteConnection& m_connection;
    const DatasetDef& m_def;
    std::vector<Param> m_params;
    std::vector<std::vector<FieldValue>> m_rows;
    bool m_active = false;
};

// A schema command on a caller's connection, with the schema's parameters copied into it.
class SchemaCommand {
public:
    SchemaCommand(SqliteConnection& connection, const CommandDef& def);
    Param& ParamByName(const std::string& name);
    // Runs the statement; answers the number of rows it affected.
    int Execute();

private:
    SqliteConnection& m_connection;
    const CommandDef& m_def;
    std::vector<Param> m_params;
};

// A catalogue of named datasets and commands on a connection manager.
class Schema {
public:
    explicit Schema(const ConnectionManager& connections) : m_connections(connections) {}

    void AddDataset(DatasetDef def);
    void AddCommand(CommandDef def);
    const DatasetDef& Dataset(const std::string& name) const;
    const CommandDef& Command(const std::string& name) const;
    const ConnectionManager& Connections() const { return m_connections; }

    std::unique_ptr<SchemaQuery> NewDataset(SqliteConnection& connection,
                                            const std::string& name) const;
    std::unique_ptr<SchemaCommand> NewCommand(SqliteConnection& connection,
                                              const std::string& name) const;

private:
    const ConnectionManager& m_connections;
    std::map<std::string, DatasetDef> m_datasets;
    std::map<std::string, CommandDef> m_commands;
};

// "Cannot find <kind> "<name>" in collection of type <collection>"
[[noreturn]] void ThrowNotFound(const std::string& kind, const std::string& name,
                                const std::string& collection);

// The statement a data table runs: the filter added as a further condition, and the
// {Where} macro replaced by " (1=1)".
std::string ComposeStatement(const std::string& statement, const std::string& filter);

// A text as an SQL string literal: in single quotes, quotes inside doubled.
std::string QuoteSqlText(const std::string& text);
