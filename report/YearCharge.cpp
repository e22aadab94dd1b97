#include "report/YearCharge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <array>

namespace {

const QColor kCharge(74, 144, 217);
const QColor kShort(217, 83, 79);
const QColor kGrid(215, 215, 215);
constexpr std::array<int, 12> kMonthStart = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

void DrawYearCharge(QPainter& painter, const QRectF& rect, const YearCharge& chart) {
    painter.save();
    const QFont base = painter.font();
    const qreal line = QFontMetricsF(base, painter.device()).height();
    QFont titleFont = base;
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), line * 1.3),
                     Qt::AlignHCenter | Qt::AlignVCenter, chart.title);
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);
    painter.setFont(small);
    const QFontMetricsF smallMetrics(small, painter.device());

    const qreal axisWidth = smallMetrics.horizontalAdvance("100%") + line;
    const QRectF plot(rect.left() + axisWidth, rect.top() + line * 1.8,
                      rect.width() - axisWidth - line * 0.5, rect.height() - line * 4.2);
    const double days = chart.percent.empty() ? 365 : static_cast<double>(chart.percent.size());
    const auto xOf = [&](double day) { return plot.left() + day / days * plot.width(); };
    const auto yOf = [&](double percent) { return plot.bottom() - percent / 100 * plot.height(); };

    for (int percent = 0; percent <= 100; percent += 25) {
        painter.setPen(QPen(kGrid, 0));
        painter.drawLine(QPointF(plot.left(), yOf(percent)), QPointF(plot.right(), yOf(percent)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(rect.left(), yOf(percent) - line, axisWidth - line * 0.3, line * 2),
                         Qt::AlignRight | Qt::AlignVCenter, QString("%1%").arg(percent));
    }
    for (int month = 0; month < 12; ++month) {
        const qreal x = xOf(kMonthStart[static_cast<std::size_t>(month)]);
        painter.setPen(QPen(kGrid, 0));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(Qt::black);
        const qreal next =
            xOf(month == 11 ? days : kMonthStart[static_cast<std::size_t>(month + 1)]);
        painter.drawText(QRectF(x, plot.bottom() + line * 0.6, next - x, line),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(month + 1));
    }

    painter.drawText(QRectF(plot.right() - line * 3, plot.bottom() + line * 1.6, line * 3, line),
                     Qt::AlignRight | Qt::AlignTop, "（月）");

    // The days without full supply as marks just under the plot, then the charge over them.
    const qreal mark = line * 0.45;
    painter.setPen(QPen(kShort, plot.width() / days * 0.8));
    for (std::size_t d = 0; d < chart.shortDay.size(); ++d)
        if (chart.shortDay[d]) {
            const qreal x = xOf(static_cast<double>(d) + 0.5);
            painter.drawLine(QPointF(x, plot.bottom() + mark * 0.2),
                             QPointF(x, plot.bottom() + mark));
        }
    QPainterPath path;
    for (std::size_t d = 0; d < chart.percent.size(); ++d) {
        const QPointF point(xOf(static_cast<double>(d) + 0.5), yOf(chart.percent[d]));
        d == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    painter.setPen(QPen(kCharge, line * 0.08));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.restore();
}
