#pragma once

#include "shell/UFrmDocBase.h"

class QCandlestickSeries;
class QLineSeries;
class QTabWidget;
class QValueAxis;
class StackedChartView;

// The test chart screen: ten sample candles with an indicator line below them, made anew each
// time the screen opens. It reads and writes no data of the program.
class TFrmCurrencyPairChart : public TFrmDocBase {
    Q_OBJECT

public:
    explicit TFrmCurrencyPairChart(QWidget* owner = nullptr);

    // The family's creation step, then the sample candles and line points.
    void FormCreate() override;

    QTabWidget* cxPageControl1;
    QWidget* cxTabSheet1;
    // The candles in the upper four fifths of the axis area, the line in the lowest tenth.
    StackedChartView* aPairChart;
    QCandlestickSeries* MainSeries;
    QLineSeries* TopSeries;
    // The line's own axes: horizontal without labels, vertical fixed from 0 to 100.
    QValueAxis* CustomAxis0;
    QValueAxis* CustomAxis1;
};
