#include "screens/RowIndicatorHeader.h"

#include <QEvent>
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

bool RowIndicatorHeader::event(QEvent* event) {
    const bool handled = QHeaderView::event(event);
    // The font is known for sure only once the grid is polished, and may change later.
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) {
        const int height = fontMetrics().height() + 6;
        setMinimumSectionSize(height);
        setDefaultSectionSize(height);
    }
    return handled;
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // The style leaves the painter clipped to nothing when it had no clip before.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    if (!selectionModel() || selectionModel()->currentIndex().row() != logicalIndex) return;
    // A small arrow pointing at the row.
    const QPoint centre = rect.center();
    const QPolygon arrow({centre + QPoint(-2, -5), centre + QPoint(3, 0), centre + QPoint(-2, 5)});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}
