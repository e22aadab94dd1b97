#include "shell/DataTableModel.h"

DataTableModel::DataTableModel(DataTable& table, std::vector<ColumnDef> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(table, std::move(columns)) {
    m_rows = m_table.Active() ? m_table.RecordCount() : 0;
    m_table.AddListener(this);
}

DataTableModel::~DataTableModel() { m_table.RemoveListener(this); }

int DataTableModel::TableRow(int modelRow) const {
    if (m_insertedAt >= 0 && modelRow >= m_insertedAt) return modelRow + 1;
    if (m_removedAt >= 0 && modelRow >= m_removedAt)
        return modelRow == m_removedAt ? -1 : modelRow - 1;
    return modelRow;
}

QModelIndex DataTableModel::IndexOfRow(int row) const {
    return row >= 0 && row < m_rows ? index(row, 0) : QModelIndex();
}

int DataTableModel::RowOf(const QModelIndex& index) const {
    return index.isValid() ? TableRow(index.row()) : -1;
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns.Count();
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows) return {};
    return m_columns.Cell(TableRow(index.row()), index.column(), role);
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (QVariant caption = m_columns.Caption(section); caption.isValid()) return caption;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_readOnly && m_columns.Editable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    return m_columns.Write(TableRow(index.row()), index.column(), value);
}

void DataTableModel::TableReset() {
    beginResetModel();
    m_rows = m_table.Active() ? m_table.RecordCount() : 0;
    m_columns.Resolve();
    endResetModel();
}

void DataTableModel::RowInserted(int row) {
    m_insertedAt = row;
    beginInsertRows({}, row, row);
    m_insertedAt = -1;
    ++m_rows;
    endInsertRows();
}

// A posted row that moves to its place in key order is told as removed, then inserted, with the
// table already in its new order; the mapping of TableRow keeps the neighbours right meanwhile.
void DataTableModel::RowRemoved(int row) {
    m_removedAt = row;
    beginRemoveRows({}, row, row);
    m_removedAt = -1;
    --m_rows;
    endRemoveRows();
}

void DataTableModel::RowChanged(int row) {
    if (row >= 0 && row < m_rows && m_columns.Count() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataTableModel::CurrentRowChanged(int row) { emit currentRecordChanged(row); }

void DataTableModel::StateChanged(DataTableState state) { emit tableStateChanged(state); }
