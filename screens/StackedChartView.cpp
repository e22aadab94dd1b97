#include "screens/StackedChartView.h"

#include <QChart>
#include <QFontMetrics>
#include <QGraphicsScene>

namespace {

// Room beside the plots for the vertical axis labels (left) and the legends (right), and
// below the lower plot.
constexpr qreal kLeftRoom = 56;
constexpr qreal kRightRoom = 104;
constexpr qreal kBottomRoom = 12;
constexpr qreal kTitlePadding = 16;

void PrepareChart(QChart* chart) {
    // The view paints one background behind both charts, so that they read as one.
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins());
    chart->legend()->setAlignment(Qt::AlignRight);
}

}  // namespace

StackedChartView::StackedChartView(QChart* upper, QChart* lower, double upperEnd, double lowerStart,
                                   QWidget* parent)
    : QChartView(upper, parent), m_lower(lower), m_upperEnd(upperEnd), m_lowerStart(lowerStart) {
    PrepareChart(upper);
    PrepareChart(lower);
    setBackgroundBrush(Qt::white);
    setRenderHint(QPainter::Antialiasing);
    scene()->addItem(lower);  // the scene owns it from now on
    LayOut();
}

void StackedChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);  // the upper chart takes the whole view for now
    LayOut();
}

QRectF StackedChartView::UpperPlotArea() const { return chart()->plotArea(); }

QRectF StackedChartView::LowerPlotArea() const {
    return m_lower->plotArea().translated(m_lower->pos());
}

void StackedChartView::LayOut() {
    const qreal width = viewport()->width();
    const qreal height = viewport()->height();
    const qreal top = QFontMetrics(chart()->titleFont()).height() + kTitlePadding;
    const qreal axisHeight = qMax<qreal>(height - top - kBottomRoom, 0);
    const qreal plotWidth = qMax<qreal>(width - kLeftRoom - kRightRoom, 0);
    const qreal lowerTop = top + axisHeight * m_lowerStart;

    chart()->setGeometry(0, 0, width, lowerTop);
    chart()->setPlotArea(QRectF(kLeftRoom, top, plotWidth, axisHeight * m_upperEnd));

    m_lower->setGeometry(0, lowerTop, width, height - lowerTop);
    m_lower->setPlotArea(QRectF(kLeftRoom, 0, plotWidth, axisHeight * (1 - m_lowerStart)));
}
