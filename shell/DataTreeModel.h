#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <vector>

#include "shell/ColumnDef.h"
#include "shell/TableColumns.h"
#include "store/DataTable.h"
#include "store/DataTableListener.h"

// A tree list's view of a data table whose rows form a tree by a key field and a parent-key
// field: rows whose parent key is the root value (or null) are the top level; children follow
// the table's order. A row whose parent cannot be found, or whose parents lead back to itself,
// is shown at the top level so that no row disappears. Thin: it reads values through the table,
// passes edits to it, and builds the tree anew when rows come, go or change their place.
class DataTreeModel : public QAbstractItemModel, public DataTableListener {
    Q_OBJECT

public:
    DataTreeModel(DataTable& table, std::vector<ColumnDef> columns, std::string keyField,
                  std::string parentField, std::int64_t rootValue = -1, QObject* parent = nullptr);
    ~DataTreeModel() override;

    DataTable& Table() const { return m_table; }
    const std::vector<ColumnDef>& Columns() const { return m_columns.Defs(); }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    QModelIndex IndexOfRow(int row) const;
    int RowOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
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
    struct Node {
        int parent = -1;   // table row of the parent; -1 at the top level
        int position = 0;  // place among its siblings
        std::vector<int> children;
        FieldValue key;
        FieldValue parentKey;
    };

    void Rebuild();
    void Reset();
    const std::vector<int>& ChildrenOf(const QModelIndex& parent) const;

    DataTable& m_table;
    TableColumns m_columns;
    std::string m_keyField;
    std::string m_parentField;
    FieldValue m_rootValue;
    std::vector<Node> m_nodes;  // one per table row
    std::vector<int> m_top;
    bool m_readOnly = false;
};
