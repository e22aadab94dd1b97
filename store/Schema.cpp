#include "store/Schema.h"

#include <algorithm>
#include <cctype>

#include "app/AppError.h"
#include "store/SqlBinding.h"

namespace {

Param& FindParam(std::vector<Param>& params, const std::string& name) {
    for (auto& p : params)
        if (p.Name() == name) return p;
    ThrowNotFound("parameter", name, "Parameters");
}

void BindParams(SqliteStatement& statement, const std::vector<Param>& params) {
    for (const auto& p : params) {
        const int index = statement.ParameterIndex(":" + p.Name());
        if (index > 0) BindValue(statement, index, p.Value().ConvertedTo(p.Type()));
    }
}

}  // namespace

void ThrowNotFound(const std::string& kind, const std::string& name,
                   const std::string& collection) {
    throw AppError("Cannot find " + kind + " \"" + name + "\" in collection of type " + collection);
}

std::string ComposeStatement(const std::string& statement, const std::string& filter) {
    std::string sql = statement;
    if (!filter.empty()) {
        std::string upper = sql;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        sql += upper.find("WHERE") != std::string::npos ? " AND (" + filter + ") "
                                                        : " WHERE " + filter + " ";
    }
    const std::string macro = "{Where}";
    for (auto pos = sql.find(macro); pos != std::string::npos; pos = sql.find(macro, pos))
        sql.replace(pos, macro.size(), " (1=1)");
    return sql;
}

std::string QuoteSqlText(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

void Schema::AddDataset(DatasetDef def) {
    auto name = def.name;
    m_datasets.insert_or_assign(std::move(name), std::move(def));
}

void Schema::AddCommand(CommandDef def) {
    auto name = def.name;
    m_commands.insert_or_assign(std::move(name), std::move(def));
}

const DatasetDef& Schema::Dataset(const std::string& name) const {
    auto it = m_datasets.find(name);
    if (it == m_datasets.end()) ThrowNotFound("dataset", name, "Datasets");
    return it->second;
}

const CommandDef& Schema::Command(const std::string& name) const {
    auto it = m_commands.find(name);
    if (it == m_commands.end()) ThrowNotFound("command", name, "Commands");
    return it->second;
}

std::unique_ptr<SchemaQuery> Schema::NewDataset(SqliteConnection& connection,
                                                const std::string& name) const {
    return std::make_unique<SchemaQuery>(connection, Dataset(name));
}

std::unique_ptr<SchemaCommand> Schema::NewCommand(SqliteConnection& connection,
                                                  const std::string& name) const {
    return std::make_unique<SchemaCommand>(connection, Command(name));
}

SchemaQuery::SchemaQuery(SqliteConnection& connection, const DatasetDef& def)
    : m_connection(connection), m_def(def) {
    for (const auto& p : def.params) m_params.emplace_back(p);
}

Param& SchemaQuery::ParamByName(const std::string& name) { return FindParam(m_params, name); }

void SchemaQuery::Open() {
    Close();
    SqliteStatement statement(m_connection, m_def.statement);
    BindParams(statement, m_params);
    std::vector<int> fieldOfColumn;
    for (int c = 0; c < statement.ColumnCount(); ++c) {
        const std::string column = statement.ColumnName(c);
        int field = -1;
        for (size_t f = 0; f < m_def.fields.size(); ++f)
            if (m_def.fields[f].name == column) field = static_cast<int>(f);
        fieldOfColumn.push_back(field);
    }
    while (statement.Step()) {
        std::vector<FieldValue> row(m_def.fields.size());
        for (size_t c = 0; c < fieldOfColumn.size(); ++c)
            if (fieldOfColumn[c] >= 0)
                row[fieldOfColumn[c]] = ReadColumnAs(statement, static_cast<int>(c),
                                                     m_def.fields[fieldOfColumn[c]].type);
        m_rows.push_back(std::move(row));
    }
    m_active = true;
}

void SchemaQuery::Close() {
    m_rows.clear();
    m_active = false;
}

const FieldValue& SchemaQuery::FieldByName(const std::string& name) const {
    for (size_t f = 0; f < m_def.fields.size(); ++f) {
        if (m_def.fields[f].name != name) continue;
        static const FieldValue kNull;
        return m_rows.empty() ? kNull : m_rows.front()[f];
    }
    ThrowNotFound("field", name, "Fields");
}

SchemaCommand::SchemaCommand(SqliteConnection& connection, const CommandDef& def)
    : m_connection(connection), m_def(def) {
    for (const auto& p : def.params) m_params.emplace_back(p);
}

Param& SchemaCommand::ParamByName(const std::string& name) { return FindParam(m_params, name); }

int SchemaCommand::Execute() {
    SqliteStatement statement(m_connection, m_def.statement);
    BindParams(statement, m_params);
    while (statement.Step()) {
    }
    return m_connection.Changes();
}
