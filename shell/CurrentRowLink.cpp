#include "shell/CurrentRowLink.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "shell/ErrorMessage.h"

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
    const QModelIndex index = m_indexOf(m_table.Active() ? m_table.RecNo() : -1);
    auto* selection = m_view->selectionModel();
    if (index.isValid()) {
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
