// The units screen, the city coordinates screen and the test chart screen.
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QValueAxis>

#include "ScreensTestSupport.h"
#include "screens/StackedChartView.h"
#include "screens/UFrmCurrencyPairChart.h"
#include "screens/UFrmLocation.h"
#include "screens/UFrmUnit.h"
#include "store/UDMSuntime.h"
#include "store/UDMUnit.h"

class ReferenceScreensTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RunningProgram> m_program;

    void Start(const std::string& sqlBeforeStart = {}) {
        m_program = std::make_unique<RunningProgram>(sqlBeforeStart);
        QVERIFY(m_program->Started());
    }

    TFrmUnit* OpenUnits() { return m_program->Open<TFrmUnit>(FrmMain->menuUnit); }

    static QStringList GridNames(const TFrmUnit* units) {
        QStringList names;
        const QAbstractItemModel* model = units->dbgdQry->model();
        for (int r = 0; r < model->rowCount(); ++r) names << model->index(r, 1).data().toString();
        return names;
    }

    QStringList DatabaseNames() const {
        return m_program->Query("SELECT unitname FROM units ORDER BY pGUID");
    }

    // The open cell editor of the units grid, or nullptr.
    static QLineEdit* CellEditor(const TFrmUnit* units) {
        return qobject_cast<QLineEdit*>(
            units->dbgdQry->indexWidget(units->dbgdQry->currentIndex()));
    }

    // Makes a row of the units grid current, as a click on its name does.
    static void ChooseRow(const TFrmUnit* units, int row) {
        const QModelIndex name = units->dbgdQry->model()->index(row, 1);
        QTest::mouseClick(units->dbgdQry->viewport(), Qt::LeftButton, {},
                          units->dbgdQry->visualRect(name).center());
        QCOMPARE(DMUnit->dtMaster.RecNo(), row);
    }

    static void Retype(QLineEdit* editor, const QString& text) {
        editor->selectAll();
        TypeText(editor, text);
    }

private slots:
    void cleanup() { m_program.reset(); }

    // --- pages, grids, trees, bars --------------------------------------------------------

    void pagesAndBars_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("bar");
        QTest::newRow("units") << "menuUnit"
                               << "单位列表"
                               << QStringList{"新建", "编辑", "保存", "取消", "删除", "关闭"};
        QTest::newRow("locations") << "menuLocation"
                                   << "经纬度" << QStringList{"关闭"};
        QTest::newRow("chart") << "menuCurrPairChart"
                               << "cxTabSheet1" << QStringList{"关闭"};
    }

    void pagesAndBars() {
        QFETCH(QString, item);
        QFETCH(QString, page);
        QFETCH(QStringList, bar);
        Start();
        FrmMain->findChild<QAction*>(item)->trigger();
        QWidget* opened = FrmMain->MdiArea()->activeSubWindow()->widget();
        auto* form = dynamic_cast<TFrmDocBase*>(opened);
        QVERIFY(form);
        auto* pages = opened->findChild<QTabWidget*>();
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->tabText(0), page);
        QCOMPARE(VisibleBarItems(*form), bar);
        QVERIFY(m_program->Boxes().Shown().empty());
    }

    void unitsGridColumns() {
        Start();
        TFrmUnit* units = OpenUnits();
        QVERIFY(units);
        auto* label = units->findChild<QLabel*>("cxLabel1");
        QCOMPARE(label->text(), QString("查询条件"));
        QVERIFY(label->font().bold());
        QTableView* grid = units->dbgdQry;
        QCOMPARE(grid->model()->columnCount(), 2);
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("单位名称"));
        QCOMPARE(grid->columnWidth(1), 97);
        QCOMPARE(GridNames(units), DatabaseNames());
    }

    void locationsTreeFillsThePage() {
        Start();
        auto* locations = m_program->Open<TFrmLocation>(FrmMain->menuLocation);
        QVERIFY(locations);
        QVERIFY(!locations->cxLabel1->isVisible());
        locations->pcMaster->resize(684, 399);  // the page at its design size
        locations->pcMaster->layout()->activate();
        QCOMPARE(locations->cxDBTreeList1->geometry(), QRect(8, 8, 673, 387));
        QTreeView* tree = locations->cxDBTreeList1;
        QVERIFY(tree->isColumnHidden(0) && tree->isColumnHidden(1));
        const QStringList captions{"城市", "经度", "纬度"};
        const int widths[] = {152, 149, 157};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(tree->model()->headerData(c + 2, Qt::Horizontal).toString(), captions[c]);
            QCOMPARE(tree->columnWidth(c + 2), widths[c]);
        }
        QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(tree->model()->flags(tree->model()->index(0, 2)) & Qt::ItemIsEditable));
    }

    void locationsTreeShowsCitiesBelowTheirProvince() {
        Start();
        auto* locations = m_program->Open<TFrmLocation>(FrmMain->menuLocation);
        const QAbstractItemModel& model = *locations->cxDBTreeList1->model();
        int rows = 0;
        WalkCityTree(model, rows, {});
        if (QTest::currentTestFailed()) return;
        QCOMPARE(rows, DMSuntime->dtLocations.RecordCount());
        QVERIFY(model.rowCount() > 0 && model.rowCount() < rows);

        const auto [nanjing, province] = FindCity(model, 2, "南京市");
        QVERIFY(nanjing.isValid());
        QCOMPARE(province, QString("江苏省"));
        QCOMPARE(nanjing.siblingAtColumn(3).data().toString(), QString("118.7674"));
        QCOMPARE(nanjing.siblingAtColumn(4).data().toString(), QString("32.0415"));
        // The branches are drawn in the name column, the first one shown.
        QCOMPARE(locations->cxDBTreeList1->treePosition(), 2);
    }

    // --- units commands -------------------------------------------------------------------

    void newUnitIsTypedInItsCellAndSaved() {
        Start();
        TFrmUnit* units = OpenUnits();
        const QStringList before = DatabaseNames();
        ClickBarItem(*units, units->newreport);
        QCOMPARE(DMUnit->dtMaster.State(), DataTableState::Insert);
        // The new last row has the cursor, its name cell open for typing.
        QCOMPARE(units->dbgdQry->currentIndex(), units->dbgdQry->model()->index(before.size(), 1));
        QLineEdit* editor = CellEditor(units);
        QVERIFY(editor);
        TypeText(editor, "千克");
        // Saving takes the text still in the cell.
        ClickBarItem(*units, units->SaveReport);
        QCOMPARE(DatabaseNames(), before + QStringList{"千克"});
        QCOMPARE(GridNames(units), DatabaseNames());
        QCOMPARE(DMUnit->dtMaster.State(), DataTableState::Browse);
        QVERIFY(!DMUnit->dtMaster.HasPendingChanges());
        QVERIFY(m_program->Boxes().Shown().empty());
    }

    void editingChangesTheNameOnSave_data() {
        QTest::addColumn<bool>("byCommand");  // "编辑", or typing straight into the grid
        QTest::newRow("click, 编辑") << true;
        QTest::newRow("arrow key, typing") << false;
    }

    void editingChangesTheNameOnSave() {
        QFETCH(bool, byCommand);
        Start();
        TFrmUnit* units = OpenUnits();
        QStringList expected = DatabaseNames();
        expected[1] = "台儿";
        if (byCommand) {
            ChooseRow(units, 1);
            ClickBarItem(*units, units->dxBarButton1);
            QCOMPARE(DMUnit->dtMaster.State(), DataTableState::Edit);
            Retype(CellEditor(units), "台儿");
        } else {
            // The keyboard moves from the row the table made current, and a key typed there
            // opens its name cell, never the hidden key's.
            units->dbgdQry->setFocus();
            QTest::keyClick(units->dbgdQry, Qt::Key_Down);
            QCOMPARE(DMUnit->dtMaster.RecNo(), 1);
            TypeText(units->dbgdQry, "台");
            QLineEdit* editor = CellEditor(units);
            QVERIFY(editor);
            QCOMPARE(units->dbgdQry->currentIndex().column(), 1);
            Retype(editor, "台儿");
            QTest::keyClick(editor, Qt::Key_Return);  // the cell commits once back in the loop
            QTRY_COMPARE(DMUnit->dtMaster.State(), DataTableState::Edit);
            QVERIFY(!CellEditor(units));
        }
        ClickBarItem(*units, units->SaveReport);
        QCOMPARE(DatabaseNames(), expected);
        QCOMPARE(GridNames(units), expected);
    }

    void cancelDropsWhatWasTyped() {
        Start();
        TFrmUnit* units = OpenUnits();
        const QStringList before = DatabaseNames();
        ChooseRow(units, 2);
        ClickBarItem(*units, units->dxBarButton1);
        Retype(CellEditor(units), "别的");
        ClickBarItem(*units, units->Cancle);
        QCOMPARE(DMUnit->dtMaster.State(), DataTableState::Browse);
        QVERIFY(!CellEditor(units));
        QCOMPARE(GridNames(units), before);
        QVERIFY(!DMUnit->dtMaster.HasPendingChanges());

        // A new row disappears again.
        ClickBarItem(*units, units->newreport);
        TypeText(CellEditor(units), "千克");
        ClickBarItem(*units, units->Cancle);
        QCOMPARE(GridNames(units), before);
        ClickBarItem(*units, units->SaveReport);
        QCOMPARE(DatabaseNames(), before);
    }

    void deleteAsksNothingAndReachesTheDatabaseOnSave() {
        Start();
        TFrmUnit* units = OpenUnits();
        const QStringList before = DatabaseNames();
        ChooseRow(units, 2);
        ClickBarItem(*units, units->deletereport);
        QVERIFY(m_program->Boxes().Shown().empty());
        QStringList expected = before;
        expected.removeAt(2);
        QCOMPARE(GridNames(units), expected);
        QCOMPARE(DatabaseNames(), before);
        ClickBarItem(*units, units->SaveReport);
        QCOMPARE(DatabaseNames(), expected);
    }

    void deleteOnAnEmptyListIsShown() {
        Start("DELETE FROM units");
        TFrmUnit* units = OpenUnits();
        ClickBarItem(*units, units->deletereport);
        QCOMPARE(m_program->Boxes().Shown().size(), 1u);
        QCOMPARE(m_program->Boxes().Shown()[0].text,
                 std::string("Cannot perform this operation on an empty dataset"));
        QCOMPARE(DMUnit->dtMaster.State(), DataTableState::Browse);
        QVERIFY(GridNames(units).isEmpty());
        // The screen goes on working.
        ClickBarItem(*units, units->newreport);
        TypeText(CellEditor(units), "个");
        ClickBarItem(*units, units->SaveReport);
        QCOMPARE(DatabaseNames(), QStringList{"个"});
    }

    void closingKeepsPendingChangesForTheNextScreen() {
        Start();
        QPointer<TFrmUnit> units = OpenUnits();
        const QStringList before = DatabaseNames();
        ChooseRow(units, 0);
        ClickBarItem(*units, units->deletereport);  // pending deletion
        ClickBarItem(*units, units->newreport);
        TypeText(CellEditor(units), "千克");  // still in the cell
        ClickBarItem(*units, units->menuExit);
        RunDeferredDeletes();
        QVERIFY(units.isNull());
        QVERIFY(m_program->Boxes().Shown().empty());
        QCOMPARE(DatabaseNames(), before);

        TFrmUnit* again = OpenUnits();
        QVERIFY(again);
        const QStringList expected = before.mid(1) + QStringList{"千克"};
        QCOMPARE(GridNames(again), expected);
        ClickBarItem(*again, again->SaveReport);
        QCOMPARE(DatabaseNames(), expected);
    }

    // --- the chart ------------------------------------------------------------------------

    void chartShowsTheSampleCandlesAndLine() {
        Start();
        for (int opening = 0; opening < 2; ++opening) {  // the same each time it opens
            QPointer<TFrmCurrencyPairChart> chart =
                m_program->Open<TFrmCurrencyPairChart>(FrmMain->menuCurrPairChart);
            QVERIFY(chart);
            QCOMPARE(chart->windowTitle(), QString("Currency Pair Chart"));
            QCOMPARE(chart->aPairChart->chart()->title(), QString("TChart"));

            QCOMPARE(chart->MainSeries->name(), QString("Main Tech"));
            const QList<QCandlestickSet*> candles = chart->MainSeries->sets();
            QCOMPARE(candles.size(), 10);
            const double values[10][4] = {
                {5, 6, 1, 3}, {6, 11, 4, 9}, {8, 11, 5, 9}, {10, 11, 6, 7}, {7, 9, 1, 3},
                {5, 6, 1, 2}, {1, 6, 1, 4},  {1, 6, 1, 4},  {1, 6, 1, 4},   {1, 6, 1, 4}};
            for (int i = 0; i < 10; ++i) {
                const QCandlestickSet* c = candles[i];
                QCOMPARE(c->timestamp(), QDate(2007, 11, 1 + i).startOfDay().toMSecsSinceEpoch());
                QCOMPARE(c->open(), values[i][0]);
                QCOMPARE(c->high(), values[i][1]);
                QCOMPARE(c->low(), values[i][2]);
                QCOMPARE(c->close(), values[i][3]);
            }
            QCOMPARE(chart->MainSeries->decreasingColor(), QColor(Qt::red));

            QCOMPARE(chart->TopSeries->name(), QString("Top Tech"));
            const QList<QPointF> expected{{0, 20}, {1, 13}, {2, 95}, {3, 32}, {4, 44},
                                          {5, 76}, {6, 43}, {7, 22}, {8, 19}, {9, 60}};
            QCOMPARE(chart->TopSeries->points(), expected);
            QVERIFY(!chart->TopSeries->pointsVisible());
            QVERIFY(!chart->TopSeries->pointLabelsVisible());
            QCOMPARE(chart->TopSeries->attachedAxes(),
                     (QList<QAbstractAxis*>{chart->CustomAxis0, chart->CustomAxis1}));
            QVERIFY(!chart->CustomAxis0->labelsVisible());
            QCOMPARE(chart->CustomAxis1->min(), 0.0);
            QCOMPARE(chart->CustomAxis1->max(), 100.0);

            QVERIFY(chart->Close());
            RunDeferredDeletes();
            QVERIFY(chart.isNull());
        }
    }

    void chartPutsTheLineBelowTheCandles() {
        Start();
        auto* chart = m_program->Open<TFrmCurrencyPairChart>(FrmMain->menuCurrPairChart);
        chart->aPairChart->resize(760, 540);
        QApplication::processEvents();
        const QRectF candles = chart->aPairChart->UpperPlotArea();
        const QRectF line = chart->aPairChart->LowerPlotArea();
        QVERIFY(candles.height() > 0 && line.height() > 0);
        // One width; the line in the lowest tenth, the candles in the upper four fifths.
        QCOMPARE(line.left(), candles.left());
        QCOMPARE(line.right(), candles.right());
        QVERIFY(line.top() > candles.bottom());
        QVERIFY(qAbs(candles.height() - 8 * line.height()) < 1);
        QVERIFY(qAbs((line.top() - candles.bottom()) - line.height()) < 1);
        QVERIFY(qAbs(line.bottom() - chart->aPairChart->height()) < 40);
    }
};

SOLVANE_QTEST_MAIN(ReferenceScreensTest)
#include "ReferenceScreensTest.moc"
