#include "panel/UFrmSystemConfig.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/AppError.h"
#include "app/UDMMain.h"
#include "panel/UFrmControlPanel.h"
#include "platform/BomWorkbook.h"
#include "store/DataTableListener.h"
#include "store/EquipmentTables.h"
#include "store/UDMEquipment.h"

namespace {

const QString kNoPick = "（未选择）";

TDMEquipment* Equipment() {
    if (!DMEquipment && DMMain) DMMain->OpenEquipmentModule();
    return DMEquipment;
}

// "计算方法一", "计算方法二", ...: the method's name as the panel's options give it.
QString MethodName(SizingMethod method) {
    static const QString kNumbers = "一二三四五六七八九";
    const int number = static_cast<int>(method);
    return "计算方法" + (number >= 1 && number <= kNumbers.size() ? QString(kNumbers[number - 1])
                                                                  : QString::number(number));
}

template <class T>
void Fill(QComboBox* box, const std::vector<T>& rows, const std::string& pick) {
    box->clear();
    box->addItem(kNoPick);
    for (const T& row : rows) box->addItem(QString::fromStdString(row.model));
    const int index = box->findText(QString::fromStdString(pick));
    box->setCurrentIndex(index > 0 ? index : 0);
}

std::string Pick(const QComboBox* box) {
    return box->currentIndex() > 0 ? box->currentText().toStdString() : std::string();
}

QTableWidgetItem* Cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

// Refills the drop-downs whenever a row of the library changes, so that a model added on the
// library screen can be picked at once.
class TFrmSystemConfig::LibraryWatch : public DataTableListener {
public:
    explicit LibraryWatch(TFrmSystemConfig& form) : m_form(form) {
        if (DMEquipment)
            for (DataTable* t : Tables()) t->AddListener(this);
    }
    ~LibraryWatch() override {
        if (DMEquipment)
            for (DataTable* t : Tables()) t->RemoveListener(this);
    }
    void TableReset() override { Changed(); }
    void RowInserted(int) override {}
    void RowRemoved(int) override { Changed(); }
    void RowChanged(int) override {}
    void CurrentRowChanged(int) override {}
    // A row is posted or cancelled, or the changes are saved.
    void StateChanged(DataTableState state) override {
        if (state == DataTableState::Browse) Changed();
    }

private:
    static std::vector<DataTable*> Tables() {
        return {&DMEquipment->dtModules, &DMEquipment->dtBatteries, &DMEquipment->dtControllers};
    }
    void Changed() {
        m_form.FillLists();
        m_form.Reconfigure();
    }
    TFrmSystemConfig& m_form;
};

TFrmSystemConfig::TFrmSystemConfig(QWidget* owner) : TFrmDocBase(owner) {
    setObjectName("FrmSystemConfig");
    setWindowTitle("系统配置");
    for (QAction* item : {actAddItem, actdeleteItem, SaveReport}) item->setVisible(false);
    btnExportBom = NewBarItem("btnExportBom", "导出配置清单", -1, true);
    connect(btnExportBom, &QAction::triggered, this, &TFrmSystemConfig::btnExportBomClick);
    SetBarOrder({btnExportBom, menuExit});
    resize(720, 560);
    BuildControls();

    Equipment();
    m_watch = std::make_unique<LibraryWatch>(*this);
    ChosenEquipment chosen;
    if (DMMain) {
        const auto connection = DMMain->connectionManager.NewConnection();
        chosen = ReadChosenEquipment(*connection);
    }
    FillLists(&chosen);
    ShowConfiguration();
}

TFrmSystemConfig::~TFrmSystemConfig() = default;

void TFrmSystemConfig::BuildControls() {
    auto* content = new QWidget;
    content->setObjectName("pnlConfig");
    auto* column = new QVBoxLayout(content);
    auto* picks = new QFormLayout;
    cbModule = new QComboBox;
    cbModule->setObjectName("cbModule");
    cbBattery = new QComboBox;
    cbBattery->setObjectName("cbBattery");
    cbController = new QComboBox;
    cbController->setObjectName("cbController");
    picks->addRow("组件：", cbModule);
    picks->addRow("蓄电池：", cbBattery);
    picks->addRow("控制器：", cbController);
    column->addLayout(picks);
    for (QComboBox* box : {cbModule, cbBattery, cbController}) {
        box->setMinimumWidth(260);
        connect(box, &QComboBox::currentIndexChanged, this, &TFrmSystemConfig::PickChanged);
    }

    lbDemand = new QLabel;
    lbDemand->setObjectName("lbDemand");
    lbLines = new QLabel;
    lbLines->setObjectName("lbLines");
    lbLines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbProblems = new QLabel;
    lbProblems->setObjectName("lbProblems");
    lbProblems->setStyleSheet("color: #c0392b;");
    lbProblems->setWordWrap(true);
    tbBom = new QTableWidget(0, 5);
    tbBom->setObjectName("tbBom");
    tbBom->setHorizontalHeaderLabels({"名称", "型号", "数量", "单价(元)", "金额(元)"});
    tbBom->verticalHeader()->setVisible(false);
    tbBom->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbBom->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lbOverSizing = new QLabel;
    lbOverSizing->setObjectName("lbOverSizing");
    // The bill is a handful of rows: it keeps its height and the rest of the window stays free.
    tbBom->setMinimumHeight(140);
    tbBom->setMaximumHeight(160);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lbDemand, lbLines, lbProblems, tbBom, lbOverSizing})
        column->addWidget(w);
    column->addStretch(1);
    SetContent(content);
}

void TFrmSystemConfig::Follow(TFrmControlPanel* panel) {
    if (panel != m_panel) {
        disconnect(m_following);
        m_panel = panel;
        m_following =
            connect(panel, &TFrmControlPanel::Calculated, this, &TFrmSystemConfig::ShowPanelResult);
    }
    ShowPanelResult();
}

void TFrmSystemConfig::ShowPanelResult() {
    if (m_panel && m_panel->LastResult()) ShowResult(*m_panel->LastResult());
}

void TFrmSystemConfig::ShowResult(const SizingResult& result) {
    m_result = result;
    Reconfigure();
}

void TFrmSystemConfig::FillLists(const ChosenEquipment* chosen) {
    if (const TDMEquipment* equipment = Equipment()) m_library = equipment->Library();
    const ChosenEquipment kept{Pick(cbModule), Pick(cbBattery), Pick(cbController)};
    const ChosenEquipment& picks = chosen ? *chosen : kept;
    m_filling = true;
    Fill(cbModule, m_library.modules, picks.module);
    Fill(cbBattery, m_library.batteries, picks.battery);
    Fill(cbController, m_library.controllers, picks.controller);
    m_filling = false;
}

void TFrmSystemConfig::PickChanged() {
    if (m_filling) return;
    if (DMMain) {
        const auto connection = DMMain->connectionManager.NewConnection();
        WriteChosenEquipment(*connection, {Pick(cbModule), Pick(cbBattery), Pick(cbController)});
    }
    Reconfigure();
}

void TFrmSystemConfig::Reconfigure() {
    m_configuration.reset();
    if (m_result) {
        ConfigurationDemand demand;
        try {
            demand = DemandOfResult(*m_result);
        } catch (const AppError& e) {
            ShowConfiguration();
            lbProblems->setText(QString::fromUtf8(e.what()));
            return;
        }
        m_configuration = ConfigureSystem(demand, m_library.FindModule(Pick(cbModule)),
                                          m_library.FindBattery(Pick(cbBattery)),
                                          m_library.FindController(Pick(cbController)));
    }
    ShowConfiguration();
}

void TFrmSystemConfig::ShowConfiguration() {
    tbBom->setRowCount(0);
    if (!m_configuration) {
        lbDemand->setText("尚无计算结果：请在快速计算面板中计算(F2)");
        lbLines->clear();
        lbProblems->clear();
        lbOverSizing->clear();
        return;
    }
    const SystemConfiguration& c = *m_configuration;
    lbDemand->setText(QString::fromStdString(DemandText(c)) + "（" + MethodName(m_result->method) +
                      "）");
    QStringList lines;
    for (const std::string& line : c.lines) lines << QString::fromStdString(line);
    lbLines->setText(lines.join('\n'));
    QStringList problems;
    for (const std::string& problem : c.problems) problems << QString::fromStdString(problem);
    lbProblems->setText(problems.join('\n'));
    for (const BomLine& line : c.bom) {
        const int row = tbBom->rowCount();
        tbBom->insertRow(row);
        tbBom->setItem(row, 0, Cell(QString::fromStdString(line.name)));
        tbBom->setItem(row, 1, Cell(QString::fromStdString(line.model)));
        tbBom->setItem(row, 2, Cell(QString::number(line.quantity), true));
        tbBom->setItem(row, 3, Cell(QString::fromStdString(MoneyText(line.unitPrice)), true));
        tbBom->setItem(row, 4, Cell(QString::fromStdString(MoneyText(line.amount)), true));
    }
    if (!c.bom.empty()) {
        const int row = tbBom->rowCount();
        tbBom->insertRow(row);
        tbBom->setItem(row, 0, Cell("合计"));
        tbBom->setItem(row, 4, Cell(QString::fromStdString(MoneyText(c.total)), true));
    }
    lbOverSizing->setText(QString::fromStdString(c.overSizingLine));
}

void TFrmSystemConfig::btnExportBomClick() {
    if (!m_configuration) throw AppError("尚无计算结果：请在快速计算面板中计算(F2)。");
    const std::string folder = DMMain ? DMMain->ProgramFolder() : std::string();
    SaveAndShowBomWorkbook(*m_configuration, folder + "data/bom.xltx");
}

// A new window of the panel: the family's placement, kept within the work area, since its design
// size with the family's enlargement is taller than the area of a 1280 x 800 screen.
void TFrmSystemConfig::FormCreate() {
    TFrmDocBase::FormCreate();
    KeepWithinOwnerArea();
}
