#include "shell/CurrentRowLink.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeView>

#include "shell/ErrorMessage.h"

namespace {

bool ColumnHidden(const QAbstractItemView* view, int column) {
    if (const auto* grid = qobject_cast<const QTableView*>(view))
        return grid->isColumnHidden(column);
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->isColumnHidden(column);
    return false;
}

// The row's cell that takes the cursor: the column the cursor is in, unless that is hidden
// (a key), then the first shown column, so that arrows and typing reach a visible cell.
QModelIndex CursorCell(const QAbstractItemView* view, const QModelIndex& row) {
    const QModelIndex current = view->selectionModel()->currentIndex();
    int column = current.isValid() ? current.column() : row.column();
    const int columns = row.model()->columnCount(row.parent());
    for (int c = column; ColumnHidden(view, c) && c + 1 < columns;) column = ++c;
    if (ColumnHidden(view, column))
        for (int c = 0; c < columns; ++c)
            if (!ColumnHidden(view, c)) return row.siblingAtColumn(c);
    return row.siblingAtColumn(column);
}

}  // namespace

CurrentRowLink::CurrentRowLink(DataTable& table, QAbstractItemView* view, IndexOfRow indexOf,
                               RowOfIndex rowOf, QObject* parent)
    : QObject(parent),
      m_table(table),
      m_view(view),
      m_indexOf(std::move(indexOf)),
      m_rowOf(std::move(rowOf)) {
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ViewCurrentChanged(current); });
    m_table.AddListener(this);
    ShowCurrentRow();
}

CurrentRowLink::~CurrentRowLink() { m_table.RemoveListener(this); }

void CurrentRowLink::ShowCurrentRow() {
    if (m_moving) return;
    m_moving = true;
    QModelIndex index = m_indexOf(m_table.Active() ? m_table.RecNo() : -1);
    auto* selection = m_view->selectionModel();
    if (index.isValid()) {
        index = CursorCell(m_view, index);
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    } else {
        selection->clear();
    }
    m_moving = false;
}

void CurrentRowLink::ViewCurrentChanged(const QModelIndex& current) {
    if (m_moving || !m_table.Active()) return;
    const int row = m_rowOf(current);
    if (row < 0 || row == m_table.RecNo()) return;
    m_moving = true;
    try {
        m_table.SetRecNo(row);  // posts a changed row first; may refuse
        m_moving = false;
    } catch (...) {
        // Shown here: the error must not unwind through the view's selection handling.
        m_moving = false;
        ShowErrorMessage(CurrentErrorText());
        ShowCurrentRow();  // the view goes back to the row the table kept
    }
}
