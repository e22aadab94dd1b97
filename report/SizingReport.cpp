#include "report/SizingReport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <vector>

#include "app/AppError.h"
#include "app/UCommon.h"
#include "platform/ZipPackage.h"

namespace {

// The CJK font every machine with the program has (the set-up installs it); Qt embeds the
// subset of it the report uses.
const char* const kReportFont = "WenQuanYi Micro Hei";
constexpr int kResolution = 600;  // dots per inch of the page's coordinates
constexpr qreal kMarginMm = 18;
constexpr qreal kBlockGapMm = 3;

QString Html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString NumberText(double value) { return QString::number(value, 'g', 10); }

QString Heading(const QString& text) {
    return "<p style=\"font-size:12pt; font-weight:bold; margin-top:10px; margin-bottom:4px;\">" +
           text + "</p>";
}

const char* const kTableStartText =
    "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
    "style=\"border-collapse:collapse; border-style:solid; border-color:#999999;\">";

// A table of labels over their values, one column each.
QString ColumnTable(const std::vector<std::pair<QString, QString>>& columns) {
    QString labels, values;
    for (const auto& [label, value] : columns) {
        labels += QString("<td align=\"center\" bgcolor=\"#eef2f8\">%1</td>").arg(label);
        values += QString("<td align=\"center\">%1</td>").arg(value);
    }
    return QString(kTableStartText) + "<tr>" + labels + "</tr><tr>" + values + "</tr></table>";
}

// A table of label/value pairs, two pairs to a row.
QString PairTable(const std::vector<std::pair<QString, QString>>& pairs) {
    QString html = kTableStartText;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        html += "<tr>";
        for (std::size_t j = i; j < i + 2; ++j) {
            if (j < pairs.size())
                html += "<td width=\"20%\" bgcolor=\"#eef2f8\">" + pairs[j].first +
                        "</td><td width=\"30%\">" + pairs[j].second + "</td>";
            else
                html += "<td width=\"20%\" bgcolor=\"#eef2f8\"></td><td width=\"30%\"></td>";
        }
        html += "</tr>";
    }
    return html + "</table>";
}

QString TitleHtml() {
    const QDate today = QDate::currentDate();
    return "<p align=\"center\" style=\"font-size:18pt; font-weight:bold; margin-bottom:6px;\">"
           "独立光伏系统设计计算书</p>"
           "<p align=\"center\" style=\"color:#444444;\">日期：" +
           QString("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()) +
           "　　软件版本：Solvane " + Html(GetFileVersionText()) + "</p>";
}

QString SiteHtml(const ReportSite& site) {
    QString html = Heading("一、项目地点");
    if (site.customCoefficient) {
        return html + "<p>日照系数：自定系数（由使用者输入，未指定城市）。</p>";
    }
    return html + PairTable({{"省份", Html(site.province)},
                             {"城市", Html(site.city)},
                             {"经度", Html(site.longitude) + "°"},
                             {"纬度", Html(site.latitude) + "°"}});
}

QString EntriesHtml(const SizingReportInput& input) {
    const SizingEntries& e = input.entries;
    const QString coefficient = Html(e.sunRateText) + " kWh/m²/日（" +
                                (input.site.customCoefficient ? "自定系数" : "标准系数") + "）";
    return Heading("二、设计参数") + PairTable({
                                         {"总负载功率", NumberText(e.loadPower) + " W"},
                                         {"平均每日工作时间", NumberText(e.workTime) + " 小时"},
                                         {"日照系数", coefficient},
                                         {"平均辐射量", Html(e.radiance) + " KW/m2"},
                                         {"工作电压", Html(e.workVoltage) + " V"},
                                         {"放电深度", Html(e.vDeep) + " %"},
                                         {"持续连阴天数", Html(e.rainDays) + " 天"},
                                         {"蓄电池需充电天数", Html(e.chDays) + " 天"},
                                     });
}

QString MethodHtml() {
    QString html = Heading("三、计算方法") + "<p style=\"margin-bottom:2px;\">计算方法一</p>";
    for (const char* formula : FormulaTexts)
        html +=
            "<p style=\"margin-left:16px; margin-top:1px; margin-bottom:1px; font-size:9pt;\">" +
            QString::fromUtf8(formula).toHtmlEscaped() + "</p>";
    return html;
}

QString ResultsHtml(const SizingReportInput& input) {
    const auto value = [](const std::string& text, const char* unit) {
        return "<b>" + Html(text) + " " + unit + "</b>";
    };
    return Heading("四、计算结果") + ColumnTable({
                                         {"每日负载耗电量", value(input.results[0], "AH")},
                                         {"需求电池板功率", value(input.results[1], "W")},
                                         {"需求蓄电池容量", value(input.results[2], "AH")},
                                     });
}

QString SourceHtml(const ReportSite& site) {
    QString text =
        "日照数据取自中国太阳辐射日数据集（CDSRD，西安建筑科技大学建筑数据组），"
        "是城市所在地区气象站 1970—2017 年逐日水平面总辐射的多年平均值，单位 kWh/m²/日，"
        "数值上等于水平面上的峰值日照小时数。它们是按日照时数等常规观测以经验模型估算的"
        "站点长期序列，并非安装地点的实测值；所列为水平面数值，遮挡、朝向偏差、"
        "逐年天气波动和设备老化均未计入。";
    if (site.customCoefficient) text = "本次计算使用手工输入的日照系数。程序自带的" + text;
    return Heading("数据来源") + "<p style=\"color:#333333;\">" + text + "</p>";
}

// One piece of the report that is kept whole on a page.
struct Block {
    qreal height = 0;
    std::function<void(QPainter&, const QRectF&)> draw;
};

class ReportLayout {
public:
    explicit ReportLayout(QPdfWriter& writer) : m_writer(writer) {
        m_font = QFont(kReportFont);
        m_font.setPointSizeF(10);
    }

    qreal Width() const { return m_writer.width(); }
    qreal Mm(qreal mm) const { return mm * m_writer.resolution() / 25.4; }

    Block TextBlock(const QString& html) {
        auto document = std::make_shared<QTextDocument>();
        document->documentLayout()->setPaintDevice(&m_writer);
        document->setDefaultFont(m_font);
        document->setDocumentMargin(0);
        document->setTextWidth(Width());
        document->setHtml(html);
        return {document->size().height(), [document](QPainter& painter, const QRectF& rect) {
                    painter.save();
                    painter.translate(rect.topLeft());
                    document->drawContents(&painter);
                    painter.restore();
                }};
    }

    // Places the blocks top to bottom, starting a new page where a block would not fit.
    void Paint(const std::vector<Block>& blocks) {
        QPainter painter;
        if (!painter.begin(&m_writer)) throw AppError("无法生成计算书的 PDF 文档");
        const qreal pageHeight = m_writer.height();
        qreal y = 0;
        for (const Block& block : blocks) {
            if (y > 0 && y + block.height > pageHeight) {
                m_writer.newPage();
                y = 0;
            }
            block.draw(painter, QRectF(0, y, Width(), block.height));
            y += block.height + Mm(kBlockGapMm);
        }
        painter.end();
    }

private:
    QPdfWriter& m_writer;
    QFont m_font;
};

}  // namespace

void SetUpReportPage(QPdfWriter& writer) {
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    writer.setResolution(kResolution);
    writer.setTitle("独立光伏系统设计计算书");
    writer.setCreator("Solvane");
}

QByteArray RenderSizingReport(const SizingReportInput& input) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        SetUpReportPage(writer);
        ReportLayout layout(writer);
        layout.Paint({
            layout.TextBlock(TitleHtml() + SiteHtml(input.site) + EntriesHtml(input)),
            layout.TextBlock(MethodHtml() + ResultsHtml(input)),
            layout.TextBlock(SourceHtml(input.site)),
        });
    }
    return bytes;
}

void WriteSizingReport(const SizingReportInput& input, const std::string& path) {
    const QByteArray bytes = RenderSizingReport(input);
    ReplaceFileAtomically(path,
                          std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
