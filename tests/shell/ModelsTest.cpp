// The Qt models over data tables, the current-row link and the editor binder, on real tables.
#include <QAbstractItemModelTester>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>

#include "ShellTestSupport.h"
#include "shell/DataSource.h"
#include "shell/DataTableModel.h"
#include "shell/DataTreeModel.h"
#include "shell/FieldBinder.h"
#include "store/ConnectionManager.h"
#include "store/Schemas.h"
#include "store/UDMSuntime.h"
#include "store/UDMUnit.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

namespace {

std::vector<ColumnDef> UnitColumns() {
    return {{"pGUID", "编号", 60, false}, {"unitname", "单位", 120, true}};
}

std::vector<ColumnDef> CityColumns() {
    return {{"city", "城市", 150, true},
            {"avgtime", "日照系数", 80, true},
            {"location_id", "编号", 60, false}};
}

// Every table row as the grid model shows it (column "unitname" or "city").
QStringList ShownTexts(const QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

QStringList TableTexts(const DataTable& table, const std::string& field) {
    QStringList texts;
    const int index = table.FieldIndex(field);
    for (int row = 0; row < table.RecordCount(); ++row)
        texts << QString::fromStdString(table.ValueAt(row, index).AsString());
    return texts;
}

// The city names below a tree node, in order.
QStringList ChildCities(const QAbstractItemModel& model, const QModelIndex& parent) {
    QStringList cities;
    for (int row = 0; row < model.rowCount(parent); ++row)
        cities << model.index(row, 0, parent).data().toString();
    return cities;
}

int CountNodes(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    int count = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += 1 + CountNodes(model, model.index(row, 0, parent));
    return count;
}

}  // namespace

class ModelsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<ConnectionManager> m_connections;
    std::unique_ptr<TDMUnit> m_units;
    std::unique_ptr<TDMSuntime> m_suntime;

    DataTable& Units() { return m_units->dtMaster; }
    DataTable& Suntime() { return m_suntime->dtMaster; }

private slots:
    void init() {
        m_folder = std::make_unique<TempFolder>();
        const std::string path = m_folder->File("tmpData.db");
        CreateDatabaseWithSql(path, kSmallStoreSql);
        m_connections = std::make_unique<ConnectionManager>();
        m_connections->SetConnectionString(ConnectionManager::kDefaultDefinition,
                                           ConnectionManager::SqliteConnectionString(path));
        m_units = std::make_unique<TDMUnit>(*m_connections);
        m_units->dtMaster.Open();
        m_suntime = std::make_unique<TDMSuntime>(*m_connections);
        m_suntime->dtMaster.Open();
    }

    void cleanup() {
        m_suntime.reset();
        m_units.reset();
        m_connections.reset();
        m_folder.reset();
    }

    // --- the grid model ------------------------------------------------------------------

    void gridModelFollowsRowsComingAndGoing() {
        DataTableModel model(Units(), UnitColumns());
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("单位"));
        QCOMPARE(ShownTexts(model, 1), (QStringList{"个", "台", "套"}));

        m_units->NewRecord();  // appended at the end
        QCOMPARE(model.rowCount(), 4);
        Units().FieldByName("unitname").SetAsString("米");
        QCOMPARE(model.index(3, 1).data().toString(), QString("米"));
        m_units->NewRecord();     // posts the first, appends another
        m_units->CancelRecord();  // the unposted row disappears
        QCOMPARE(ShownTexts(model, 1), (QStringList{"个", "台", "套", "米"}));

        Units().SetRecNo(1);
        m_units->DeleteRecord();
        QCOMPARE(ShownTexts(model, 1), (QStringList{"个", "套", "米"}));

        Units().Close();
        QCOMPARE(model.rowCount(), 0);
        Units().Open();
        QCOMPARE(ShownTexts(model, 1), (QStringList{"个", "台", "套"}));
    }

    void gridModelFollowsARowMovingToItsKeyPlace() {
        DataTableModel model(Suntime(), CityColumns());
        QAbstractItemModelTester tester(&model);
        Suntime().Append();
        Suntime().FieldByName("city").SetAsString("天津市");
        Suntime().FieldByName("location_id").SetAsInteger(2);
        Suntime().FieldByName("parent_id").SetAsInteger(-1);
        Suntime().Post();  // the row moves from the end to its place in location_id order
        QCOMPARE(ShownTexts(model, 0), TableTexts(Suntime(), "city"));
        QCOMPARE(model.index(1, 0).data().toString(), QString("天津市"));
    }

    void suspendedTableRepaintsOnceWhenResumed() {
        DataTableModel model(Units(), UnitColumns());
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        Units().DisableControls();
        for (const char* name : {"米", "千瓦"}) {
            Units().Append();
            Units().FieldByName("unitname").SetAsString(name);
            Units().Post();
        }
        QCOMPARE(resets.count(), 0);
        Units().EnableControls();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(model.rowCount(), 5);
    }

    void editingThroughTheGrid() {
        ScriptedMessageBoxes boxes;
        DataTableModel model(Units(), UnitColumns());
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(model.setData(model.index(1, 1), "台套"));
        QCOMPARE(Units().RecNo(), 1);
        QCOMPARE(Units().State(), DataTableState::Edit);
        QCOMPARE(Units().FieldByName("unitname").AsString(), std::string("台套"));
        // Editing another row posts the first.
        QVERIFY(model.setData(model.index(2, 1), "组"));
        QCOMPARE(Units().RecNo(), 2);
        QCOMPARE(Units().PendingChangeCount(), 1);
        QCOMPARE(model.index(1, 1).data().toString(), QString("台套"));

        // A text that is no number for an integer field is refused with a message.
        QVERIFY(!model.setData(model.index(0, 0), "abc"));
        QCOMPARE(boxes.Shown().size(), 1u);
        QVERIFY(boxes.Shown()[0].text.find("abc") != std::string::npos);

        model.SetReadOnly(true);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }

    // --- the tree model ------------------------------------------------------------------

    void treeModelBuildsTheCityTree() {
        DataTreeModel model(Suntime(), CityColumns(), "location_id", "parent_id");
        QAbstractItemModelTester tester(&model);
        QCOMPARE(ChildCities(model, {}), (QStringList{"北京市", "河北省"}));
        const QModelIndex hebei = model.index(1, 0);
        QCOMPARE(ChildCities(model, hebei), (QStringList{"秦皇岛市", "邯郸市"}));
        QCOMPARE(model.index(0, 1, hebei).data().toString(), QString("3.78"));
        QCOMPARE(model.parent(model.index(0, 0, hebei)), hebei);

        // A city that changes its province moves in the tree.
        QVERIFY(Suntime().FindKey({FieldValue(111)}));
        Suntime().Edit();
        Suntime().FieldByName("parent_id").SetAsInteger(1);
        Suntime().Post();
        QCOMPARE(ChildCities(model, model.index(0, 0)), (QStringList{"北京市", "邯郸市"}));
        QCOMPARE(ChildCities(model, model.index(1, 0)), (QStringList{"秦皇岛市"}));
    }

    void treeModelKeepsRowsWithoutAParent_data() {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("parent");
        QTest::newRow("missing parent") << qint64(110) << qint64(999);
        QTest::newRow("own parent") << qint64(110) << qint64(110);
        QTest::newRow("cycle") << qint64(3) << qint64(111);
    }

    void treeModelKeepsRowsWithoutAParent() {
        QFETCH(qint64, row);
        QFETCH(qint64, parent);
        DataTreeModel model(Suntime(), CityColumns(), "location_id", "parent_id");
        QAbstractItemModelTester tester(&model);
        QVERIFY(Suntime().FindKey({FieldValue(static_cast<std::int64_t>(row))}));
        Suntime().Edit();
        Suntime().FieldByName("parent_id").SetAsInteger(parent);
        Suntime().Post();
        QCOMPARE(CountNodes(model), Suntime().RecordCount());
    }

    // --- current row, data sources and editors -------------------------------------------

    void gridAndTableShareTheCurrentRow() {
        QTableView grid;
        DataSource source("dsMaster");
        source.SetDataSet(&Units());
        source.BindGrid(&grid, UnitColumns());
        QVERIFY(grid.isColumnHidden(0));
        QCOMPARE(grid.columnWidth(1), 120);
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(grid.currentIndex().column(), 1);  // never on the hidden key

        Units().SetRecNo(2);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(grid.currentIndex().column(), 1);
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QCOMPARE(Units().RecNo(), 1);
        m_units->NewRecord();
        QCOMPARE(grid.currentIndex().row(), 3);
    }

    void treeAndTableShareTheCurrentRow() {
        QTreeView tree;
        DataSource source("dsMaster");
        source.SetDataSet(&Suntime());
        auto* model = source.BindTree(&tree, CityColumns(), "location_id", "parent_id");
        QVERIFY(Suntime().FindKey({FieldValue(110)}));
        QCOMPARE(tree.currentIndex().data().toString(), QString("秦皇岛市"));
        QCOMPARE(tree.currentIndex().parent().data().toString(), QString("河北省"));
        tree.setCurrentIndex(model->index(0, 0));
        QCOMPARE(Suntime().FieldByName("city").AsString(), std::string("北京市"));
    }

    void aRowThatCannotBePostedKeepsTheGridOnIt() {
        ScriptedMessageBoxes boxes;
        Schema schema(*m_connections);
        AddProjectsSchema(schema);
        DataTable projects(schema, "projectsm");
        projects.SetFields(ProjectsMasterTableFields());
        projects.Open();
        QTableView grid;
        DataSource source("dsMaster");
        source.SetDataSet(&projects);
        source.BindGrid(&grid,
                        {{"protitle", "工程名称", 120, true}, {"editdate", "录入日期", 90, true}});
        projects.Append();  // protitle and editdate are required
        projects.FieldByName("vername").SetAsString("1");
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(boxes.Shown().size(), 1u);
        QCOMPARE(projects.State(), DataTableState::Insert);
        QCOMPARE(grid.currentIndex().row(), projects.RecNo());
    }

    void aNumberBeingTypedIsWrittenWhenItIsOneAndRefusedOnlyWhenTheUserLeaves() {
        ScriptedMessageBoxes boxes;
        Schema schema(*m_connections);
        AddProjectsSchema(schema);
        DataTable projects(schema, "projectsm");
        projects.SetFields(ProjectsMasterTableFields());
        projects.Open();
        QLineEdit raindays;
        FieldBinder binder(projects);
        binder.Bind(&raindays, "raindays");
        raindays.setFocus();
        QTest::keyClicks(&raindays, "-");
        QVERIFY(boxes.Shown().empty());  // "-" is on its way to a number
        QTest::keyClicks(&raindays, "5");
        QCOMPARE(projects.FieldByName("raindays").AsInteger(), std::int64_t(-5));
        QTest::keyClicks(&raindays, "x");
        QVERIFY(boxes.Shown().empty());
        emit raindays.editingFinished();  // the user leaves a text that is no number
        QCOMPARE(boxes.Shown().size(), size_t(1));
        QCOMPARE(projects.FieldByName("raindays").AsInteger(), std::int64_t(-5));
        QCOMPARE(raindays.text(), QString("-5"));
    }

    void editorsShowAndSetTheCurrentRow() {
        Schema schema(*m_connections);
        AddProjectsSchema(schema);
        DataTable projects(schema, "projectsm");
        projects.Open();
        QLineEdit title;
        QDateEdit date;
        {
            FieldBinder binder(projects);
            binder.Bind(&title, "protitle");
            binder.Bind(&date, "editdate");
            QCOMPARE(title.text(), QString("甲"));
            QCOMPARE(date.date(), QDate(2011, 1, 29));

            projects.Next();
            QCOMPARE(title.text(), QString("乙"));
            QCOMPARE(date.date(), QDate(2011, 3, 1));

            QTest::keyClicks(&title, "B");
            QCOMPARE(projects.State(), DataTableState::Edit);
            QCOMPARE(projects.FieldByName("protitle").AsString(), std::string("乙B"));
            QCOMPARE(title.text(), QString("乙B"));  // the editor keeps what was typed
            date.setDate(QDate(2011, 3, 5));
            QCOMPARE(ToStorageText(projects.FieldByName("editdate").AsDateTime()),
                     std::string("2011-03-05"));

            projects.Cancel();
            QCOMPARE(title.text(), QString("乙"));
            QCOMPARE(date.date(), QDate(2011, 3, 1));
        }
        // Without the binder the editors are plain editors again.
        QTest::keyClicks(&title, "x");
        QCOMPARE(projects.State(), DataTableState::Browse);
    }
};

SOLVANE_QTEST_MAIN(ModelsTest)
#include "ModelsTest.moc"
