#pragma once

#include <QElapsedTimer>
#include <QTreeView>

// The tree of provinces and their cities behind the panel's city drop-down. Typing a name finds
// it among all rows, also under a collapsed province, which it then expands: a city comes before
// a province of the same beginning (上海市 the city, not the province). What is typed in quick
// succession adds up to one name, as in any list.
class CityTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit CityTreeView(QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;

    // Whether a row holds other rows (a province) rather than being a city of its own.
    bool IsGroup(const QModelIndex& index) const;

private:
    // The first city whose name begins with text, in the tree's order; else the first row.
    QModelIndex FindName(const QString& text) const;

    QString m_typed;
    QElapsedTimer m_sinceTyped;
};
