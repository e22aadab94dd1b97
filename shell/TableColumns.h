#pragma once

#include <QVariant>
#include <vector>

#include "shell/ColumnDef.h"

class DataTable;

// The columns a grid or tree list shows of a data table: the field behind each, its caption,
// a cell's text, and how an edit of a cell reaches the table. Shared by the grid and tree models.
class TableColumns {
public:
    TableColumns(DataTable& table, std::vector<ColumnDef> columns);

    // Finds the fields anew: a table without its own field list takes them when it opens.
    void Resolve();

    int Count() const { return static_cast<int>(m_columns.size()); }
    const std::vector<ColumnDef>& Defs() const { return m_columns; }
    // The column's field in the table, -1 when the table has none of that name.
    int Field(int column) const { return m_fieldIndex[column]; }

    QVariant Caption(int section) const;
    // What a cell shows for a role; nothing for a row the table no longer holds (while its
    // display updates are suspended it may hold fewer rows than shown).
    QVariant Cell(int row, int column, int role) const;
    bool Editable(int column) const { return m_fieldIndex[column] >= 0; }
    // Puts the table on the row, into edit state, and sets the field from the text. A refusal
    // is shown here (it must not unwind through the view's editing code) and answers false.
    bool Write(int row, int column, const QVariant& value);

private:
    DataTable& m_table;
    std::vector<ColumnDef> m_columns;
    std::vector<int> m_fieldIndex;
};
