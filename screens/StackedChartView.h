#pragma once

#include <QChartView>
#include <QRectF>

class QChart;

// A chart view with two plot areas one above the other on the same width, as a price chart
// with an indicator below it: the view's own chart (title, legend, its axes) takes the upper
// part and a second chart the lower part of the axis area, which is the view without the
// title and small margins. Each chart keeps its own axes and legend; the view lays them out
// again whenever it is resized. The view owns the lower chart.
class StackedChartView : public QChartView {
    Q_OBJECT

public:
    // Where the plots lie in the axis area, in parts of its height from the top: the upper
    // plot from 0 to upperEnd, the lower from lowerStart to 1. Between them the upper chart's
    // horizontal axis labels.
    StackedChartView(QChart* upper, QChart* lower, double upperEnd, double lowerStart,
                     QWidget* parent = nullptr);

    QChart* Lower() const { return m_lower; }
    // Places both charts for the view's size again; needed once series or axes were added.
    void LayOut();
    // The two plot areas in view coordinates.
    QRectF UpperPlotArea() const;
    QRectF LowerPlotArea() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QChart* m_lower;
    double m_upperEnd;
    double m_lowerStart;
};
