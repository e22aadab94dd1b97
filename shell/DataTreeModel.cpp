#include "shell/DataTreeModel.h"

#include <map>

namespace {

struct ValueLess {
    bool operator()(const FieldValue& a, const FieldValue& b) const { return Compare(a, b) < 0; }
};

}  // namespace

DataTreeModel::DataTreeModel(DataTable& table, std::vector<ColumnDef> columns, std::string keyField,
                             std::string parentField, std::int64_t rootValue, QObject* parent)
    : QAbstractItemModel(parent),
      m_table(table),
      m_columns(table, std::move(columns)),
      m_keyField(std::move(keyField)),
      m_parentField(std::move(parentField)),
      m_rootValue(rootValue) {
    Rebuild();
    m_table.AddListener(this);
}

DataTreeModel::~DataTreeModel() { m_table.RemoveListener(this); }

void DataTreeModel::Rebuild() {
    m_columns.Resolve();
    m_nodes.clear();
    m_top.clear();
    if (!m_table.Active()) return;

    const int keyIndex = m_table.FieldIndex(m_keyField);
    const int parentIndex = m_table.FieldIndex(m_parentField);
    const int count = m_table.RecordCount();
    m_nodes.resize(count);
    std::map<FieldValue, int, ValueLess> rowOfKey;
    for (int row = 0; row < count; ++row) {
        Node& node = m_nodes[row];
        if (keyIndex >= 0) node.key = m_table.ValueAt(row, keyIndex);
        if (parentIndex >= 0) node.parentKey = m_table.ValueAt(row, parentIndex);
        if (!node.key.IsNull()) rowOfKey.emplace(node.key, row);
    }
    for (int row = 0; row < count; ++row) {
        Node& node = m_nodes[row];
        if (node.parentKey.IsNull() || node.parentKey == m_rootValue) continue;
        const auto found = rowOfKey.find(node.parentKey);
        if (found != rowOfKey.end() && found->second != row) node.parent = found->second;
    }
    // A chain of parents that comes back to a row would hide it and its kin: cut it there.
    for (int row = 0; row < count; ++row) {
        int steps = 0;
        for (int up = m_nodes[row].parent; up >= 0; up = m_nodes[up].parent) {
            if (up == row || ++steps > count) {
                m_nodes[row].parent = -1;
                break;
            }
        }
    }
    for (int row = 0; row < count; ++row) {
        Node& node = m_nodes[row];
        std::vector<int>& siblings = node.parent < 0 ? m_top : m_nodes[node.parent].children;
        node.position = static_cast<int>(siblings.size());
        siblings.push_back(row);
    }
}

void DataTreeModel::Reset() {
    beginResetModel();
    Rebuild();
    endResetModel();
}

const std::vector<int>& DataTreeModel::ChildrenOf(const QModelIndex& parent) const {
    if (!parent.isValid()) return m_top;
    return m_nodes[parent.internalId()].children;
}

QModelIndex DataTreeModel::IndexOfRow(int row) const {
    if (row < 0 || row >= static_cast<int>(m_nodes.size())) return {};
    return createIndex(m_nodes[row].position, 0, static_cast<quintptr>(row));
}

int DataTreeModel::RowOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex DataTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0))
        return {};
    const auto& children = ChildrenOf(parent);
    if (row < 0 || row >= static_cast<int>(children.size())) return {};
    return createIndex(row, column, static_cast<quintptr>(children[row]));
}

QModelIndex DataTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const int up = m_nodes[child.internalId()].parent;
    if (up < 0) return {};
    return createIndex(m_nodes[up].position, 0, static_cast<quintptr>(up));
}

int DataTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return static_cast<int>(ChildrenOf(parent).size());
}

int DataTreeModel::columnCount(const QModelIndex&) const { return m_columns.Count(); }

QVariant DataTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    return m_columns.Cell(RowOf(index), index.column(), role);
}

QVariant DataTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (QVariant caption = m_columns.Caption(section); caption.isValid()) return caption;
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataTreeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (index.isValid() && !m_readOnly && m_columns.Editable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    return m_columns.Write(RowOf(index), index.column(), value);
}

void DataTreeModel::TableReset() { Reset(); }
void DataTreeModel::RowInserted(int) { Reset(); }
void DataTreeModel::RowRemoved(int) { Reset(); }

void DataTreeModel::RowChanged(int row) {
    if (row < 0 || row >= static_cast<int>(m_nodes.size()) || row >= m_table.RecordCount()) {
        Reset();
        return;
    }
    const int keyIndex = m_table.FieldIndex(m_keyField);
    const int parentIndex = m_table.FieldIndex(m_parentField);
    const Node& node = m_nodes[row];
    const bool samePlace = (keyIndex < 0 || m_table.ValueAt(row, keyIndex) == node.key) &&
                           (parentIndex < 0 || m_table.ValueAt(row, parentIndex) == node.parentKey);
    if (!samePlace) {
        Reset();
        return;
    }
    if (m_columns.Count() == 0) return;
    const QModelIndex first = IndexOfRow(row);
    emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

void DataTreeModel::CurrentRowChanged(int row) { emit currentRecordChanged(row); }

void DataTreeModel::StateChanged(DataTableState state) { emit tableStateChanged(state); }
