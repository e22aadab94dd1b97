#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/ColumnDef.h"

class DataTable;
class DataTableModel;
class DataTreeModel;
class FieldBinder;
class QTableView;
class QTreeView;

// A screen's data source (dsMaster, dsDetail): binds grids, tree lists and editors to one data
// table. Grids and trees follow the table's current row and move it. Binding another table (or
// none) first releases everything bound to the previous one; a screen whose table goes away
// before the screen does calls SetDataSet(nullptr) first.
class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(const QString& name, QObject* parent = nullptr);
    ~DataSource() override;

    void SetDataSet(DataTable* table);
    DataTable* DataSet() const { return m_table; }

    DataTableModel* BindGrid(QTableView* grid, std::vector<ColumnDef> columns);
    DataTreeModel* BindTree(QTreeView* tree, std::vector<ColumnDef> columns,
                            const std::string& keyField, const std::string& parentField,
                            std::int64_t rootValue = -1);
    // The editors' binder of this table, made at first use.
    FieldBinder& Fields();

private:
    void Release();

    DataTable* m_table = nullptr;
    std::vector<QPointer<QObject>> m_bound;  // models, links and the binder made for m_table
    FieldBinder* m_fields = nullptr;
};
