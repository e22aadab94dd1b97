#include "store/SqlBinding.h"

#include <sqlite3.h>

void BindValue(SqliteStatement& statement, int index, const FieldValue& value) {
    const auto& v = value.Variant();
    if (value.IsNull())
        statement.BindNull(index);
    else if (value.IsInteger())
        statement.BindInt64(index, std::get<std::int64_t>(v));
    else if (value.IsFloat())
        statement.BindDouble(index, std::get<double>(v));
    else if (value.IsBoolean())
        statement.BindInt64(index, std::get<bool>(v) ? 1 : 0);
    else if (value.IsText())
        statement.BindText(index, std::get<std::string>(v));
    else
        statement.BindText(index, value.AsString());
}

FieldValue ReadColumn(const SqliteStatement& statement, int column) {
    switch (statement.ColumnType(column)) {
        case SQLITE_INTEGER:
            return FieldValue(statement.ColumnInt64(column));
        case SQLITE_FLOAT:
            return FieldValue(statement.ColumnDouble(column));
        case SQLITE_NULL:
            return FieldValue();
        default:
            return FieldValue(std::string(statement.ColumnText(column)));
    }
}

FieldValue ReadColumnAs(const SqliteStatement& statement, int column, FieldType type) {
    if (type == FieldType::Text || type == FieldType::WideText) {
        // One engine call fewer for the commonest column: a text read as text.
        const auto text = statement.ColumnTextOrNull(column);
        return text ? FieldValue(std::string(*text)) : FieldValue();
    }
    const int stored = statement.ColumnType(column);
    if (stored == SQLITE_NULL) return FieldValue();
    switch (type) {
        case FieldType::Text:
        case FieldType::WideText:
            break;
        case FieldType::Integer:
            if (stored == SQLITE_INTEGER) return FieldValue(statement.ColumnInt64(column));
            break;
        case FieldType::Float:
        case FieldType::Currency:
            if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)
                return FieldValue(statement.ColumnDouble(column));
            break;
        case FieldType::Boolean:
            if (stored == SQLITE_INTEGER) return FieldValue(statement.ColumnInt64(column) != 0);
            break;
        case FieldType::DateTime:
            break;
    }
    return ReadColumn(statement, column).ConvertedTo(type);
}
