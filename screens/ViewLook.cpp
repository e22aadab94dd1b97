#include "screens/ViewLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

void UsePlainColours(QHeaderView* header) {
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    header->setPalette(palette);
}

}  // namespace

void UsePlainLook(QAbstractItemView* view) {
    const int rowHeight = view->fontMetrics().height() + 8;
    if (auto* grid = qobject_cast<QTableView*>(view)) {
        UsePlainColours(grid->horizontalHeader());
        UsePlainColours(grid->verticalHeader());
        grid->verticalHeader()->setDefaultSectionSize(rowHeight);
        grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
        UsePlainColours(tree->header());
    }
}
