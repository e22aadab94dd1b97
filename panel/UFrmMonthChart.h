#pragma once

#include <QPointer>

#include "shell/UFrmDocBase.h"

class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QLineSeries;
class QStackedBarSeries;
class QValueAxis;
class SizingFeed;
struct SizingResult;

// The monthly chart of the quick panel's results: the panel's daily yield in each month
// against the daily load, months below the load in a warning colour, the design month marked.
// It follows the panel it was opened from: every successful calculation there redraws it.
class TFrmMonthChart : public TFrmDocBase {
    Q_OBJECT

public:
    explicit TFrmMonthChart(QWidget* owner = nullptr);

    // Shows the panel's last results and follows its next calculations.
    void Follow(SizingFeed* feed);
    // Draws the results of one calculation.
    void ShowResult(const SizingResult& result);

    QChartView* chMonths;
    QStackedBarSeries* MonthSeries;
    QBarSet* bsAboveLoad;  // months whose yield covers the load (0 elsewhere)
    QBarSet* bsBelowLoad;  // months whose yield falls short of it (0 elsewhere)
    QLineSeries* lsLoad;   // the daily load across the year
    QBarCategoryAxis* MonthAxis;
    QValueAxis* LoadAxis;  // the load line's own horizontal axis, hidden
    QValueAxis* EnergyAxis;

private:
    void ShowPanelResult();

    QPointer<SizingFeed> m_feed;
    QMetaObject::Connection m_following;
};

// The title of the chart for a result: city, tilt and method, or that no monthly values apply.
QString MonthChartTitle(const SizingResult& result);
