#pragma once

#include <QString>
#include <array>

class QPainter;
class QRectF;

// What the report's monthly bar chart shows: the panel's daily yield of each month against the
// daily load, the design month marked.
struct MonthlyBars {
    QString title;
    std::array<double, 12> yields{};  // Wh a day, January to December
    double load = 0;                  // Wh a day
    int designMonth = -1;             // 0 to 11; -1 for none (the whole year)
};

// Draws the chart into rect with vector shapes and real text: bars below the load in a warning
// colour, the load as a dashed line, the design month's bar outlined and named.
void DrawMonthlyBars(QPainter& painter, const QRectF& rect, const MonthlyBars& bars);
