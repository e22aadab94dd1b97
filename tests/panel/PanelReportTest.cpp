// The panel's "计算书": it calculates, saves the report as a new PDF in the user's documents
// folder and shows it through the desktop, or says where it is.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <regex>

#include "app/UDMMain.h"
#include "panel/PopupEdit.h"
#include "panel/SpinEdit.h"
#include "panel/UFrmControlPanel.h"
#include "shell/DataTreeModel.h"
#include "shell/ShellTestSupport.h"
#include "support/PdfReadBack.h"
#include "support/RecordingDesktop.h"
#include "support/SavedWorkbook.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestInstallation.h"

class PanelReportTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestInstallation> m_installation;
    std::unique_ptr<TDMMain> m_module;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<QMdiArea> m_area;
    std::unique_ptr<TestDocumentsFolder> m_documents;
    TFrmControlPanel* m_panel = nullptr;

    std::vector<std::string> Reports() const {
        return FilesEndingWith(m_documents->Path(), ".pdf");
    }

    // Opens the city drop-down and clicks the city's row, as the user picks a city.
    void PickCity(const QString& province, const QString& city) const {
        QTest::mouseClick(m_panel->cbCity, Qt::LeftButton);
        QTreeView* tree = m_panel->cityTreeList;
        const QAbstractItemModel* model = tree->model();
        QModelIndex index;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex top = model->index(row, 0);
            if (top.data().toString() != province) continue;
            for (int child = 0; child < model->rowCount(top); ++child)
                if (model->index(child, 0, top).data().toString() == city)
                    index = model->index(child, 0, top);
        }
        QVERIFY(index.isValid());
        tree->expand(index.parent());
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    }

private slots:
    void init() {
        m_installation = std::make_unique<TestInstallation>();
        m_module = std::make_unique<TDMMain>(m_installation->Folder());
        DMMain = m_module.get();
        m_module->OpenConnection();
        m_module->OpenReferenceModules();
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        m_documents = std::make_unique<TestDocumentsFolder>();
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1000, 700);
        m_area->show();
        QApplication::setActiveWindow(m_area.get());
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
        m_panel = CreateForm<TFrmControlPanel>(m_area.get());
    }

    void cleanup() {
        m_area.reset();
        RunDeferredDeletes();
        m_documents.reset();
        m_boxes.reset();
        DMMain = nullptr;
        m_module.reset();
        m_installation.reset();
    }

    void reportIsSavedAnewAndShown_data() {
        QTest::addColumn<bool>("city");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("picked city") << true
                                     << QStringList{"北京市",
                                                    "116.4053",
                                                    "39.9050",
                                                    "3.86",
                                                    "118.4 W",
                                                    "71.4 AH",
                                                    "校核月份：7月（3.83 kWh/m²/日，倾角 51°）",
                                                    "充满天数：7.8 天（7月），超过设定的 3 天"};
        QTest::newRow("custom coefficient")
            << false
            << QStringList{"自定系数", "91.4 W", "71.4 AH", "校核月份：全年（5.00 kWh/m²/日）"};
    }

    void reportIsSavedAnewAndShown() {
        QFETCH(bool, city);
        QFETCH(QStringList, expected);
        RecordingDesktop desktop;
        if (city) {
            PickCity("北京市", "北京市");
        } else {
            m_panel->crRate2->setChecked(true);
        }
        m_panel->reportItem->trigger();
        m_panel->reportItem->trigger();

        QVERIFY(m_boxes->Shown().empty());
        const std::vector<std::string> reports = Reports();
        QCOMPARE(reports.size(), size_t(2));  // the second never overwrites the first
        QCOMPARE(desktop.Opened().size(), size_t(2));
        for (const QUrl& opened : desktop.Opened())
            QVERIFY(std::count(reports.begin(), reports.end(), opened.toLocalFile().toStdString()));
        QVERIFY(desktop.Opened()[0] != desktop.Opened()[1]);
        // The panel shows the results the report carries.
        QVERIFY(expected.contains(m_panel->edPanelWP->text() + " W"));
        const PdfReadBack pdf(reports[0]);
        for (const QString& text : expected)
            QVERIFY2(pdf.Has(text.toStdString()), qPrintable(text));
        QVERIFY(pdf.pages == 1 || pdf.pages == 2);
    }

    void aReportTheDesktopCannotShowIsNamed() {
        RecordingDesktop desktop;
        desktop.SetAnswer(false);
        m_panel->crRate2->setChecked(true);
        m_panel->reportItem->trigger();
        const std::vector<std::string> reports = Reports();
        QCOMPARE(reports.size(), size_t(1));
        QCOMPARE(m_boxes->Shown().size(), size_t(1));
        QCOMPARE(m_boxes->Shown()[0].text, "无法自动打开计算书，它已保存为：\n" + reports[0]);
    }

    // Run by test_panel_report_comma under a German locale: the results, the entries, the
    // lines, the monthly table and the chart all write ',' (the version number aside).
    void aCommaDecimalDesktopWritesOneSeparatorThroughout() {
        if (SpinEdit::DecimalSeparator() != ',') QSKIP("needs a locale whose separator is ','");
        RecordingDesktop desktop;
        PickCity("北京市", "北京市");
        m_panel->edRadiance->setText("0,9");
        m_panel->reportItem->trigger();
        QVERIFY(m_boxes->Shown().empty());
        const PdfReadBack pdf(Reports().at(0));
        for (const char* text :
             {"10,0 AH", "131,6 W", "71,4 AH", "240,0 Wh", "经度 116,4053° 纬度 39,9050°",
              "3,86 kWh/m²/日（标准系数） 平均辐射量 0,9 KW/m2",
              "校核月份：7月（3,83 kWh/m²/日，倾角 51°）",
              "水平面日照 2,22 2,93 3,99 5,02 5,72 5,51 4,75 4,57 4,15 3,18 2,32 1,95"})
            QVERIFY2(pdf.Has(text), text);
        const std::string text = std::regex_replace(pdf.text, std::regex("Solvane [0-9.]+"), "");
        std::smatch point;
        QVERIFY2(!std::regex_search(text, point, std::regex("[0-9][.][0-9]")),
                 qPrintable(QString::fromStdString(point.str())));
    }

    void aRefusedCalculationWritesNoReport() {
        RecordingDesktop desktop;
        m_panel->reportItem->trigger();  // the standard option without a city: no coefficient
        QCOMPARE(m_boxes->Shown().size(), size_t(1));
        QCOMPARE(m_boxes->Shown()[0].text, std::string("日照系数不能为0。"));
        QVERIFY(Reports().empty());
        QVERIFY(desktop.Opened().empty());
    }
};

SOLVANE_QTEST_MAIN(PanelReportTest)
#include "PanelReportTest.moc"
