#include "screens/RowIndicatorHeader.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

RowIndicatorHeader::RowIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    setFixedWidth(kWidth);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize RowIndicatorHeader::sizeHint() const {
    return QSize(kWidth, QHeaderView::sizeHint().height());
}

void RowIndicatorHeader::setSelectionModel(QItemSelectionModel* selectionModel) {
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::currentRowChanged, viewport(),
                qOverload<>(&QWidget::update));
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    if (!selectionModel() || selectionModel()->currentIndex().row() != logicalIndex) return;
    // A small arrow pointing at the row.
    const QPoint centre = rect.center();
    const QPolygon arrow({centre + QPoint(-2, -4), centre + QPoint(2, 0), centre + QPoint(-2, 4)});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}
