// The system configuration window: opened from the panel, it follows the panel's calculations,
// configures the picked models, keeps the picks, exports the bill and adds to the report.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeView>
#include <filesystem>

#include "../screens/ScreensTestSupport.h"
#include "app/UDMMain.h"
#include "panel/PopupEdit.h"
#include "panel/UFrmControlPanel.h"
#include "panel/UFrmSystemConfig.h"
#include "store/UDMEquipment.h"
#include "support/PdfReadBack.h"
#include "support/RecordingDesktop.h"
#include "support/SavedWorkbook.h"

class SystemConfigTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDocumentsFolder> m_documents;
    std::unique_ptr<RunningProgram> m_program;
    TFrmControlPanel* m_panel = nullptr;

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

    static void Choose(QComboBox* box, const QString& model) {
        const int index = box->findText(model);
        QVERIFY2(index > 0, qPrintable(model));
        box->setCurrentIndex(index);
    }

    // 北京 by method two, then "系统配置" with the three models of the example.
    TFrmSystemConfig* ConfigureBeijing() {
        PickCity("北京市", "北京市");
        m_panel->crFomula2->setChecked(true);
        m_panel->dxBarButton1->trigger();
        m_panel->btnSystemConfig->trigger();
        auto* config = qobject_cast<TFrmSystemConfig*>(
            FrmMain->ChildForms().Find(TFrmSystemConfig::staticMetaObject));
        if (!config) return nullptr;
        Choose(config->cbModule, "36片单晶组件 100W");
        Choose(config->cbBattery, "铅酸蓄电池 12V 100AH");
        Choose(config->cbController, "PWM控制器 30A");
        return config;
    }

    static QString Cell(const QTableWidget* table, int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }

private slots:
    void init() {
        m_documents = std::make_unique<TestDocumentsFolder>();
        m_program = std::make_unique<RunningProgram>();
        QVERIFY(m_program->Started());
        m_panel = qobject_cast<TFrmControlPanel*>(
            FrmMain->ChildForms().Find(TFrmControlPanel::staticMetaObject));
        QVERIFY(m_panel);
    }

    void cleanup() {
        m_program.reset();
        m_documents.reset();
    }

    void configuresTheExampleAndKeepsThePicks() {
        TFrmSystemConfig* config = ConfigureBeijing();
        QVERIFY(config);
        QCOMPARE(config->windowTitle(), QString("系统配置"));
        QVERIFY(config->lbDemand->text().contains("需求电池板功率 182.6 W"));
        QVERIFY(config->lbDemand->text().contains("计算方法二"));
        const QString lines = config->lbLines->text();
        for (const char* line :
             {"组件串联 2 块：2 × 18.0 V ≥ 1.25 × 24 V", "方阵：2 × 1 = 2 块，200 W",
              "蓄电池串联 2 只：24 V ÷ 12 V = 2", "控制器 1 台：7.5 A ÷ 30 A，向上取整为 1"})
            QVERIFY2(lines.contains(line), line);
        QVERIFY(config->lbProblems->text().isEmpty());
        QCOMPARE(config->tbBom->rowCount(), 4);
        QCOMPARE(Cell(config->tbBom, 0, 2), QString("2"));
        QCOMPARE(Cell(config->tbBom, 1, 4), QString("1200.00"));
        QCOMPARE(Cell(config->tbBom, 3, 0), QString("合计"));
        QCOMPARE(Cell(config->tbBom, 3, 4), QString("1770.00"));
        QCOMPARE(config->lbOverSizing->text(),
                 QString("超配：方阵 200 W ÷ 需求 182.6 W = 109.5%，超出 9.5%"));
        QCOMPARE(
            m_program->Query("SELECT theValue FROM sys_conf WHERE theVar = 'equipment_battery'"),
            QStringList{"铅酸蓄电池 12V 100AH"});

        // The next calculation of the panel, by method one, is followed at once.
        m_panel->crFomula1->setChecked(true);
        m_panel->dxBarButton1->trigger();
        QVERIFY(config->lbDemand->text().contains("118.4 W"));
        QVERIFY(config->lbDemand->text().contains("计算方法一"));

        // A new window picks the kept models again.
        QPointer<TFrmSystemConfig> closed(config);
        config->menuExit->trigger();  // "关闭"
        RunDeferredDeletes();
        QVERIFY(!closed);
        m_panel->btnSystemConfig->trigger();
        auto* again = qobject_cast<TFrmSystemConfig*>(
            FrmMain->ChildForms().Find(TFrmSystemConfig::staticMetaObject));
        QVERIFY(again);
        QCOMPARE(again->cbController->currentText(), QString("PWM控制器 30A"));
        QCOMPARE(again->tbBom->rowCount(), 4);
    }

    void aControllerForAnotherVoltageIsRefused() {
        TFrmSystemConfig* config = ConfigureBeijing();
        QVERIFY(config);
        m_panel->cbWorkV->setCurrentText("48");
        m_panel->dxBarButton1->trigger();
        QVERIFY(config->lbProblems->text().contains("不含系统电压 48 V"));
        QVERIFY(!config->Configuration()->Complete());
    }

    void aModelAddedToTheLibraryCanBePicked() {
        TFrmSystemConfig* config = ConfigureBeijing();
        QVERIFY(config);
        TDMEquipment& equipment = *DMEquipment;
        equipment.NewRecord(EquipmentKind::Module);
        DataTable& t = equipment.dtModules;
        t.FieldByName("model").SetAsString("自有组件 150W");
        for (const auto& [field, value] :
             std::initializer_list<std::pair<const char*, double>>{{"wp", 150},
                                                                   {"vmp", 18.5},
                                                                   {"voc", 22.5},
                                                                   {"imp", 8.1},
                                                                   {"isc", 8.7},
                                                                   {"price", 320}})
            t.FieldByName(field).SetAsFloat(value);
        equipment.SaveRecord();
        QVERIFY(config->cbModule->findText("自有组件 150W") > 0);
        QCOMPARE(config->cbBattery->currentText(), QString("铅酸蓄电池 12V 100AH"));  // kept
        Choose(config->cbModule, "自有组件 150W");
        QVERIFY(config->lbLines->text().contains("方阵：2 × 1 = 2 块，300 W"));
    }

    void exportsTheBillAndAddsItToTheReport() {
        RecordingDesktop desktop;
        std::filesystem::copy_file(std::string(SOLVANE_RUNTIME_DIR) + "/data/bom.xltx",
                                   DMMain->ProgramFolder() + "data/bom.xltx");
        TFrmSystemConfig* config = ConfigureBeijing();
        QVERIFY(config);
        config->btnExportBom->trigger();
        QVERIFY(m_program->Boxes().Shown().empty());
        const auto workbooks = m_documents->Workbooks();
        QCOMPARE(workbooks.size(), size_t(1));
        QCOMPARE(desktop.Opened().size(), size_t(1));
        QCOMPARE(desktop.Opened()[0].toLocalFile().toStdString(), workbooks[0]);
        const SavedWorkbook book(workbooks[0]);
        QCOMPARE(book.Value("F8"), std::string("1770"));

        m_panel->reportItem->trigger();
        const auto reports = FilesEndingWith(m_documents->Path(), ".pdf");
        QCOMPARE(reports.size(), size_t(1));
        const PdfReadBack pdf(reports[0]);
        for (const char* text : {"八、系统配置", "组件串联 2 块", "36片单晶组件 100W", "1770.00"})
            QVERIFY2(pdf.Has(text), text);
    }
};

SOLVANE_QTEST_MAIN(SystemConfigTest)
#include "SystemConfigTest.moc"
