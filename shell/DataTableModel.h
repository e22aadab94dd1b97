#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "shell/ColumnDef.h"
#include "shell/TableColumns.h"
#include "store/DataTable.h"
#include "store/DataTableListener.h"

// A grid's view of a data table: one row per table row in the table's order, one column per
// column definition. A thin adapter: it reads values through the table and passes edits to it
// (the table goes into edit state on the edited row and the field takes the text), and turns
// the table's notifications into the model's signals. The table must outlive the model.
class DataTableModel : public QAbstractTableModel, public DataTableListener {
    Q_OBJECT

public:
    DataTableModel(DataTable& table, std::vector<ColumnDef> columns, QObject* parent = nullptr);
    ~DataTableModel() override;

    DataTable& Table() const { return m_table; }
    const std::vector<ColumnDef>& Columns() const { return m_columns.Defs(); }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The model index of a table row (column 0), and the table row of an index (-1 for none).
    QModelIndex IndexOfRow(int row) const;
    int RowOf(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void TableReset() override;
    void RowInserted(int row) override;
    void RowRemoved(int row) override;
    void RowChanged(int row) override;
    void CurrentRowChanged(int row) override;
    void StateChanged(DataTableState state) override;

signals:
    void currentRecordChanged(int row);
    void tableStateChanged(DataTableState state);

private:
    // The table row shown in a model row. The table tells of an inserted or removed row after
    // the fact; while the model announces it, rows behind it are still shown at their old place.
    int TableRow(int modelRow) const;

    DataTable& m_table;
    TableColumns m_columns;
    int m_rows = 0;
    int m_insertedAt = -1;
    int m_removedAt = -1;
    bool m_readOnly = false;
};
