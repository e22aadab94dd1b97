#include "panel/CityTreeView.h"

#include <QApplication>
#include <functional>

CityTreeView::CityTreeView(QWidget* parent) : QTreeView(parent) {
    // An input method's committed text reaches the search too.
    setAttribute(Qt::WA_InputMethodEnabled);
}

bool CityTreeView::IsGroup(const QModelIndex& index) const {
    return index.isValid() && model() && model()->hasChildren(index.siblingAtColumn(0));
}

void CityTreeView::keyboardSearch(const QString& search) {
    if (search.isEmpty() || !model()) return;
    const bool goesOn =
        m_sinceTyped.isValid() && m_sinceTyped.elapsed() < QApplication::keyboardInputInterval();
    m_typed = goesOn ? m_typed + search : search;
    m_sinceTyped.start();
    const QModelIndex found = FindName(m_typed);
    if (!found.isValid()) return;
    for (QModelIndex group = found.parent(); group.isValid(); group = group.parent()) expand(group);
    setCurrentIndex(found);
    scrollTo(found);
}

QModelIndex CityTreeView::FindName(const QString& text) const {
    QModelIndex firstRow;
    const std::function<QModelIndex(const QModelIndex&)> search =
        [&](const QModelIndex& parent) -> QModelIndex {
        for (int row = 0; row < model()->rowCount(parent); ++row) {
            const QModelIndex index = model()->index(row, 0, parent);
            const bool matches = index.data().toString().startsWith(text, Qt::CaseInsensitive);
            if (matches && !IsGroup(index)) return index;
            if (matches && !firstRow.isValid()) firstRow = index;
            if (const QModelIndex below = search(index); below.isValid()) return below;
        }
        return {};
    };
    const QModelIndex city = search(rootIndex());
    return city.isValid() ? city : firstRow;
}
