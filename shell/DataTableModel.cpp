#include "shell/DataTableModel.h"

#include "shell/ErrorMessage.h"
#include "shell/QtDateTime.h"

namespace {

bool IsNumeric(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Currency;
}

}  // namespace

DataTableModel::DataTableModel(DataTable& table, std::vector<ColumnDef> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns)) {
    m_rows = m_table.Active() ? m_table.RecordCount() : 0;
    ResolveFields();
    m_table.AddListener(this);
}

DataTableModel::~DataTableModel() { m_table.RemoveListener(this); }

void DataTableModel::ResolveFields() {
    m_fieldIndex.clear();
    for (const auto& column : m_columns)
        m_fieldIndex.push_back(m_table.FieldIndex(column.fieldName));
}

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
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows) return {};
    const int field = m_fieldIndex[index.column()];
    const int row = TableRow(index.row());
    // While the table's display updates are suspended it may hold fewer rows than shown.
    if (field < 0 || row < 0 || row >= m_table.RecordCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return DisplayText(m_table.ValueAt(row, field));
        case Qt::TextAlignmentRole:
            if (IsNumeric(m_table.Fields()[field].type))
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_readOnly && m_fieldIndex[index.column()] >= 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int row = TableRow(index.row());
    if (row < 0 || row >= m_table.RecordCount()) return false;
    try {
        if (m_table.RecNo() != row) m_table.SetRecNo(row);
        if (m_table.State() == DataTableState::Browse) m_table.Edit();
        m_table.FieldByName(m_columns[index.column()].fieldName)
            .SetAsString(value.toString().toStdString());
    } catch (...) {
        // Shown here: the error must not unwind through the view's editing code.
        ShowErrorMessage(CurrentErrorText());
        return false;
    }
    return true;
}

void DataTableModel::TableReset() {
    beginResetModel();
    m_rows = m_table.Active() ? m_table.RecordCount() : 0;
    ResolveFields();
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
    if (row >= 0 && row < m_rows && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataTableModel::CurrentRowChanged(int row) { emit currentRecordChanged(row); }

void DataTableModel::StateChanged(DataTableState state) { emit tableStateChanged(state); }
