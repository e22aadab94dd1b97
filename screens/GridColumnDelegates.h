#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class DataTable;

// How the cells of a grid column show and take their values.

// An editable cell that writes back only what the user changed: an editor closed on the value
// it opened with leaves the row untouched, so it does not count as an unsaved change.
class ChangedValueDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

// A date-time shown as its date alone ("yyyy-mm-dd").
class DateOnlyDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

// One or more decimal digits and nothing else; emptying the cell clears the value. Counts are
// shown to the right, as numbers are.
class DigitsDelegate : public ChangedValueDelegate {
    Q_OBJECT

public:
    using ChangedValueDelegate::ChangedValueDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A fixed drop-down of names: the user picks one of the listed names (read anew each time the
// editor opens) and the cell stores the name's text.
class NameListDelegate : public ChangedValueDelegate {
    Q_OBJECT

public:
    NameListDelegate(std::function<QStringList()> names, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    std::function<QStringList()> m_names;
};

// The non-empty texts of a field over every row of a table (none when the table is missing or
// closed), without repeats, in ascending order as the user's language sorts them.
QStringList SortedFieldTexts(const DataTable* table, const std::string& field);
