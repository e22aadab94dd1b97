#include "screens/StackedChartView.h"

#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>

namespace {

// Room beside the plots for the vertical axis labels (left) and the legends (right), and
// below the lower plot. A chart draws the label of its top tick only when its axis reaches
// half a label above the plot: room for that above each plot.
constexpr qreal kLeftRoom = 56;
constexpr qreal kRightRoom = 104;
constexpr qreal kBottomRoom = 12;
constexpr qreal kTopLabelRoom = 24;

void PrepareChart(QChart* chart) {
    // The view paints one background behind both charts, so that they read as one.
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins());
    chart->legend()->setAlignment(Qt::AlignRight);
    // A plot a tenth of a small window high is still drawn, not pushed out of the view.
    chart->setMinimumSize(1, 1);
}

// Gives a chart its place in the view and its plot area within it. A chart with a fixed plot
// area no longer places its title and legend: they are placed for the new size first.
void PlaceChart(QChart* chart, const QRectF& geometry, const QRectF& plotArea) {
    chart->setGeometry(geometry);
    chart->setPlotArea(QRectF());
    chart->layout()->invalidate();
    chart->layout()->activate();
    chart->setPlotArea(plotArea);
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
    const qreal top = QFontMetrics(chart()->titleFont()).height() + kTopLabelRoom;
    const qreal axisHeight = qMax<qreal>(height - top - kBottomRoom, 0);
    const qreal plotWidth = qMax<qreal>(width - kLeftRoom - kRightRoom, 0);
    const qreal lowerTop = top + axisHeight * m_lowerStart;
    const QRectF upperPlot(kLeftRoom, top, plotWidth, axisHeight * m_upperEnd);
    const QRectF lowerPlot(kLeftRoom, kTopLabelRoom, plotWidth, axisHeight * (1 - m_lowerStart));

    PlaceChart(chart(), QRectF(0, 0, width, lowerTop), upperPlot);
    // Both charts are transparent: the lower one may start in the upper one's label band.
    PlaceChart(m_lower,
               QRectF(0, lowerTop - kTopLabelRoom, width, height - lowerTop + kTopLabelRoom),
               lowerPlot);
}
