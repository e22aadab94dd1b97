#pragma once

#include "store/FieldValue.h"
#include "store/Sqlite.h"

// Binds a value as SQLite stores it: integers and booleans as INTEGER, floats as REAL, texts as
// TEXT, date-times in their stored text form, null as NULL.
void BindValue(SqliteStatement& statement, int index, const FieldValue& value);
// A column of the current result row as it is stored.
FieldValue ReadColumn(const SqliteStatement& statement, int column);
// A column read straight into the representation of a field type (what ReadColumn followed by
// FieldValue::ConvertedTo gives, without the intermediate value).
FieldValue ReadColumnAs(const SqliteStatement& statement, int column, FieldType type);
