#include "screens/UFrmCurrencyPairChart.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QDate>
#include <QLineSeries>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "shell/ChartWindows.h"
#include "screens/StackedChartView.h"
#include "shell/FamilyControls.h"

namespace {

struct Candle {
    const char* date;
    double open, high, low, close;
};

constexpr Candle kCandles[] = {
    {"2007-11-01", 5, 6, 1, 3},   {"2007-11-02", 6, 11, 4, 9}, {"2007-11-03", 8, 11, 5, 9},
    {"2007-11-04", 10, 11, 6, 7}, {"2007-11-05", 7, 9, 1, 3},  {"2007-11-06", 5, 6, 1, 2},
    {"2007-11-07", 1, 6, 1, 4},   {"2007-11-08", 1, 6, 1, 4},  {"2007-11-09", 1, 6, 1, 4},
    {"2007-11-10", 1, 6, 1, 4},
};

constexpr double kLinePoints[] = {20, 13, 95, 32, 44, 76, 43, 22, 19, 60};

// The candles' axes end at 80 % of the axis area's height; the line's start at 90 %.
constexpr double kCandleAreaEnd = 0.8;
constexpr double kLineAreaStart = 0.9;

}  // namespace

TFrmCurrencyPairChart::TFrmCurrencyPairChart(QWidget* owner) : TFrmDocBase(owner) {
    setObjectName("FrmCurrencyPairChart");
    setWindowTitle("Currency Pair Chart");
    // The screen has no command of its own: of the family's items only closing is shown.
    for (QAction* item : {actAddItem, actdeleteItem, SaveReport}) item->setVisible(false);

    cxPageControl1 = NewPageControl(this, "cxPageControl1");
    SetContent(cxPageControl1);
    cxTabSheet1 = new QWidget;
    cxTabSheet1->setObjectName("cxTabSheet1");
    cxPageControl1->addTab(cxTabSheet1, "cxTabSheet1");

    auto* mainChart = new QChart;
    mainChart->setTitle("TChart");
    MainSeries = new QCandlestickSeries(this);  // its chart takes it over once filled
    MainSeries->setObjectName("MainSeries");
    MainSeries->setName("Main Tech");
    MainSeries->setMaximumColumnWidth(6);
    MainSeries->setIncreasingColor(Qt::white);
    MainSeries->setDecreasingColor(Qt::red);

    auto* lineChart = new QChart;
    TopSeries = new QLineSeries(this);
    TopSeries->setObjectName("TopSeries");
    TopSeries->setName("Top Tech");
    TopSeries->setPointsVisible(false);
    TopSeries->setPointLabelsVisible(false);
    CustomAxis0 = new QValueAxis;
    CustomAxis0->setObjectName("CustomAxis0");
    CustomAxis0->setLabelsVisible(false);
    lineChart->addAxis(CustomAxis0, Qt::AlignBottom);
    CustomAxis1 = new QValueAxis;
    CustomAxis1->setObjectName("CustomAxis1");
    CustomAxis1->setRange(0, 100);
    CustomAxis1->setTickCount(2);  // a tenth of the height has room for two labels
    CustomAxis1->setLabelFormat("%.0f");
    lineChart->addAxis(CustomAxis1, Qt::AlignLeft);

    aPairChart = new StackedChartView(mainChart, lineChart, kCandleAreaEnd, kLineAreaStart);
    aPairChart->setObjectName("aPairChart");
    auto* layout = new QVBoxLayout(cxTabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(aPairChart);
}

void TFrmCurrencyPairChart::FormCreate() {
    TFrmDocBase::FormCreate();

    // The series go into their charts once filled, so that the axes span their values.
    QStringList days;
    for (const Candle& c : kCandles) {
        const QDate date = QDate::fromString(c.date, Qt::ISODate);
        MainSeries->append(new QCandlestickSet(c.open, c.high, c.low, c.close,
                                               date.startOfDay().toMSecsSinceEpoch()));
        days << date.toString("MM-dd");
    }
    QChart* mainChart = aPairChart->chart();
    mainChart->addSeries(MainSeries);
    mainChart->createDefaultAxes();
    if (auto* valueAxis = qobject_cast<QValueAxis*>(mainChart->axes(Qt::Vertical).value(0))) {
        valueAxis->applyNiceNumbers();
        valueAxis->setLabelFormat("%.0f");
    }
    // The default horizontal axis of candles lists their timestamps; show them as days of the
    // year named in the axis title.
    if (auto* dateAxis =
            qobject_cast<QBarCategoryAxis*>(mainChart->axes(Qt::Horizontal).value(0))) {
        dateAxis->setCategories(days);
        dateAxis->setTitleText(
            QString::number(QDate::fromString(kCandles[0].date, Qt::ISODate).year()));
    }

    for (int x = 0; x < static_cast<int>(std::size(kLinePoints)); ++x)
        TopSeries->append(x, kLinePoints[x]);
    QChart* lineChart = aPairChart->Lower();
    lineChart->addSeries(TopSeries);
    TopSeries->attachAxis(CustomAxis0);
    TopSeries->attachAxis(CustomAxis1);
    CustomAxis0->setRange(0, static_cast<int>(std::size(kLinePoints)) - 1);
    aPairChart->LayOut();
}

SOLVANE_CHART_WINDOW(TFrmCurrencyPairChart)
