#include "shell/DataSource.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include "app/AppError.h"
#include "shell/CurrentRowLink.h"
#include "shell/DataTableModel.h"
#include "shell/DataTreeModel.h"
#include "shell/FieldBinder.h"

namespace {

template <class View>
void ApplyColumns(View* view, const std::vector<ColumnDef>& columns) {
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        view->setColumnHidden(i, !columns[i].visible);
        view->setColumnWidth(i, columns[i].width);
    }
}

}  // namespace

DataSource::DataSource(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
}

DataSource::~DataSource() { Release(); }

void DataSource::Release() {
    // Views keep pointing at a model until they get another; detach them first.
    for (const QPointer<QObject>& object : m_bound) delete object.data();
    m_bound.clear();
    m_fields = nullptr;
}

void DataSource::SetDataSet(DataTable* table) {
    if (table == m_table) return;
    Release();
    m_table = table;
}

DataTableModel* DataSource::BindGrid(QTableView* grid, std::vector<ColumnDef> columns) {
    if (!m_table) throw AppError("数据源 " + objectName().toStdString() + " 没有数据表。");
    auto* model = new DataTableModel(*m_table, std::move(columns), this);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setHighlightSections(false);
    ApplyColumns(grid, model->Columns());
    auto* link = new CurrentRowLink(
        *m_table, grid, [model](int row) { return model->IndexOfRow(row); },
        [model](const QModelIndex& index) { return model->RowOf(index); }, this);
    m_bound.push_back(link);
    m_bound.push_back(model);
    return model;
}

DataTreeModel* DataSource::BindTree(QTreeView* tree, std::vector<ColumnDef> columns,
                                    const std::string& keyField, const std::string& parentField,
                                    std::int64_t rootValue) {
    if (!m_table) throw AppError("数据源 " + objectName().toStdString() + " 没有数据表。");
    auto* model =
        new DataTreeModel(*m_table, std::move(columns), keyField, parentField, rootValue, this);
    tree->setModel(model);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyColumns(tree, model->Columns());
    auto* link = new CurrentRowLink(
        *m_table, tree, [model](int row) { return model->IndexOfRow(row); },
        [model](const QModelIndex& index) { return model->RowOf(index); }, this);
    m_bound.push_back(link);
    m_bound.push_back(model);
    return model;
}

FieldBinder& DataSource::Fields() {
    if (!m_table) throw AppError("数据源 " + objectName().toStdString() + " 没有数据表。");
    if (!m_fields) {
        m_fields = new FieldBinder(*m_table, this);
        m_bound.push_back(m_fields);
    }
    return *m_fields;
}
