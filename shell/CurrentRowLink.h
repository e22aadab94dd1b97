#pragma once

#include <QModelIndex>
#include <QObject>
#include <functional>

#include "store/DataTable.h"
#include "store/DataTableListener.h"

class QAbstractItemView;

// Keeps a grid's or tree's current item and the table's current row together, both ways:
// choosing an item makes its row current in the table; a table that moves (or is reloaded)
// moves the view's current item. The table must outlive the link.
class CurrentRowLink : public QObject, public DataTableListener {
    Q_OBJECT

public:
    using IndexOfRow = std::function<QModelIndex(int row)>;
    using RowOfIndex = std::function<int(const QModelIndex& index)>;

    // The view must already show its model.
    CurrentRowLink(DataTable& table, QAbstractItemView* view, IndexOfRow indexOf, RowOfIndex rowOf,
                   QObject* parent = nullptr);
    ~CurrentRowLink() override;

    void TableReset() override { ShowCurrentRow(); }
    void RowInserted(int) override {}
    void RowRemoved(int) override {}
    void RowChanged(int) override {}
    void CurrentRowChanged(int) override { ShowCurrentRow(); }
    void StateChanged(DataTableState) override {}

private:
    void ShowCurrentRow();
    void ViewCurrentChanged(const QModelIndex& current);

    DataTable& m_table;
    QAbstractItemView* m_view;
    IndexOfRow m_indexOf;
    RowOfIndex m_rowOf;
    bool m_moving = false;
};
