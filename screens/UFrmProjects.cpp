#include "screens/UFrmProjects.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/DateTime.h"
#include "app/UDMMain.h"
#include "screens/GridColumnDelegates.h"
#include "screens/RowIndicatorHeader.h"
#include "shell/DataSource.h"
#include "shell/DataTableModel.h"
#include "shell/ErrorMessage.h"
#include "shell/FieldBinder.h"
#include "shell/QtDateTime.h"
#include "shell/UFrmMain.h"
#include "sizing/ProjectLoad.h"
#include "panel/SpinEdit.h"
#include "panel/UFrmControlPanel.h"
#include "store/UDMProjects.h"
#include "store/UDMUnit.h"

namespace {

// Columns of the project grid (ColumnpGUID .. Columnvdeep).
std::vector<ColumnDef> ProjectColumns() {
    return {{"pGUID", "", 0, false},         {"prono", "工程编号", 58},
            {"protitle", "工程名称", 150},   {"editdate", "编制日期", 80},
            {"vername", "编制人", 80},       {"startdate", "工程开始日期", 80},
            {"enddate", "工程结束日期", 80}, {"address", "安装地址", 150},
            {"latitude", "纬度", 50},        {"raindays", "最长连阴天数", 81},
            {"suntime", "日照时间", 58},     {"worktime", "工作时间", 57},
            {"vdeep", "放电深度", 56}};
}
constexpr int kEditDateColumn = 3;
constexpr int kStartDateColumn = 5;
constexpr int kEndDateColumn = 6;

// Columns of the lines grid (cColumnpGUID .. cColumnusehours).
std::vector<ColumnDef> LineColumns() {
    return {{"pGUID", "", 0, false},
            {"proGUID", "", 0, false},
            {"equipmentno", "设备编号", 60},
            {"equipmentname", "设备名称", 200},
            {"unit", "单位", 50},
            {"unitq", "数量", 80},
            {"unitw", "功率(W)", 80},
            {"usehours", "每日使用时间(H)", 100}};
}
constexpr int kUnitColumn = 4;
constexpr int kQuantityColumn = 5;
constexpr int kPowerColumn = 6;
constexpr int kHoursColumn = 7;

constexpr int kDetailPage = 1;

bool Editing(const DataTable& table) {
    return table.State() == DataTableState::Edit || table.State() == DataTableState::Insert;
}

QLineEdit* NewTextEditor(const char* name) {
    auto* editor = new QLineEdit;
    editor->setObjectName(name);
    return editor;
}

QDateEdit* NewDateEditor(const char* name) {
    auto* editor = new QDateEdit;
    editor->setObjectName(name);
    editor->setCalendarPopup(true);
    editor->setDisplayFormat("yyyy-MM-dd");
    // An empty date shows as the minimum (blank); its calendar opens on today's month instead.
    editor->setMinimumDate(QDate(1899, 12, 30));
    QCalendarWidget* calendar = editor->calendarWidget();
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                     [editor, calendar](int year, int month) {
                         const QDate minimum = editor->minimumDate();
                         if (year == minimum.year() && month == minimum.month()) {
                             const QDate today = ToQDate(Today());
                             calendar->setCurrentPage(today.year(), today.month());
                         }
                     });
    return editor;
}

void ShowRowIndicator(QTableView* grid) { grid->setVerticalHeader(new RowIndicatorHeader(grid)); }

// The equipment lines as they stand, a line being edited with its new values.
std::vector<EquipmentLine> LinesOf(const DataTable& lines) {
    const int number = lines.FieldIndex("equipmentno");
    const int quantity = lines.FieldIndex("unitq");
    const int power = lines.FieldIndex("unitw");
    const int hours = lines.FieldIndex("usehours");
    std::vector<EquipmentLine> result;
    result.reserve(static_cast<std::size_t>(lines.RecordCount()));
    for (int row = 0; row < lines.RecordCount(); ++row)
        result.push_back(
            {lines.ValueAt(row, number).AsString(), lines.ValueAt(row, quantity).AsString(),
             lines.ValueAt(row, power).AsString(), lines.ValueAt(row, hours).AsString()});
    return result;
}

}  // namespace

class TFrmProjects::ReloadSettled {
public:
    explicit ReloadSettled(TFrmProjects* form) : m_form(form) { ++m_form->m_reloadSettled; }
    ~ReloadSettled() { --m_form->m_reloadSettled; }
    ReloadSettled(const ReloadSettled&) = delete;
    ReloadSettled& operator=(const ReloadSettled&) = delete;

private:
    TFrmProjects* m_form;
};

TFrmProjects::TFrmProjects(QWidget* owner) : TFrmBillMasterDetailBase(owner) {
    setObjectName("FrmProjects");
    setWindowTitle("工程项目管理");
    cxPageContral->setTabText(0, "工程列表");
    cxPageContral->setTabText(kDetailPage, "设备列表");
    Atnexport->setVisible(true);

    ShowRowIndicator(dbgdQry);
    dbgdQry->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgdQry->setItemDelegateForColumn(kEditDateColumn, new DateOnlyDelegate(dbgdQry));
    dbgdQry->setItemDelegateForColumn(kStartDateColumn, new DateOnlyDelegate(dbgdQry));
    dbgdQry->setItemDelegateForColumn(kEndDateColumn, new DateOnlyDelegate(dbgdQry));

    BuildDetailEditors();
    dsUnit = new DataSource("dsUnit", this);
    ShowRowIndicator(dbgdDetail);
    dbgdDetail->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    dbgdDetail->setItemDelegate(new ChangedValueDelegate(dbgdDetail));
    dbgdDetail->setItemDelegateForColumn(
        kUnitColumn,
        new NameListDelegate([this] { return SortedFieldTexts(dsUnit->DataSet(), "unitname"); },
                             dbgdDetail));
    for (int column : {kQuantityColumn, kPowerColumn, kHoursColumn})
        dbgdDetail->setItemDelegateForColumn(column, new DigitsDelegate(dbgdDetail));

    connect(menuSearch, &QAction::triggered, this, &TFrmProjects::menuSearchClick);
    connect(newreport, &QAction::triggered, this, &TFrmProjects::newreportClick);
    connect(dxBarButton1, &QAction::triggered, this, &TFrmProjects::dxBarButton1Click);
    connect(AtnchildAdd, &QAction::triggered, this, &TFrmProjects::AtnchildAddExecute);
    connect(AtnchildDel, &QAction::triggered, this, &TFrmProjects::AtnchildDelExecute);
    connect(SaveReport, &QAction::triggered, this, &TFrmProjects::SaveReportClick);
    connect(Cancle, &QAction::triggered, this, &TFrmProjects::CancleClick);
    connect(deletereport, &QAction::triggered, this, &TFrmProjects::deletereportClick);
    connect(Atnexport, &QAction::triggered, this, &TFrmProjects::AtnexportExecute);
    connect(dbgdQry, &QAbstractItemView::doubleClicked, this,
            &TFrmProjects::cxGridDBTableView1DblClick);

    actCalcProject = NewBarItem("actCalcProject", "按工程计算", 27, true);
    actCalcProject->setEnabled(false);
    // After the family's items, so that they all stay in sight at the window's first size.
    SetBarOrder({menuSearch, newreport, dxBarButton1, actAddItem, actdeleteItem, SaveReport, Cancle,
                 deletereport, exportItem, menuExit, actCalcProject});
    connect(actCalcProject, &QAction::triggered, this, &TFrmProjects::actCalcProjectExecute);
    BuildLoadTotalRow();
}

TFrmProjects::~TFrmProjects() { ReleaseModule(); }

// Four rows of three labelled editors above the lines grid.
void TFrmProjects::BuildDetailEditors() {
    auto* fields = new QWidget;
    fields->setObjectName("pnlProject");
    auto* layout = new QGridLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(4);
    AddEditor(layout, 0, 0, "lblProno", "工程编号：", dedProno = NewTextEditor("dedProno"));
    AddEditor(layout, 0, 1, "lblProTitle", "工程名称：",
              dteProTitle = NewTextEditor("dteProTitle"));
    AddEditor(layout, 0, 2, "lblVername", "编制人：",
              cxDBTextEdit3 = NewTextEditor("cxDBTextEdit3"));
    AddEditor(layout, 1, 0, "lblEditdate", "编制日期：",
              cxDBDateEdit1 = NewDateEditor("cxDBDateEdit1"));
    AddEditor(layout, 1, 1, "lblStartdate", "工程开始日期：",
              cxDBDateEdit2 = NewDateEditor("cxDBDateEdit2"));
    AddEditor(layout, 1, 2, "lblEnddate", "工程结束日期：",
              cxDBDateEdit3 = NewDateEditor("cxDBDateEdit3"));
    AddEditor(layout, 2, 0, "lblAddress", "安装地址：",
              cxDBTextEdit1 = NewTextEditor("cxDBTextEdit1"));
    AddEditor(layout, 2, 1, "lblLatitude", "纬度：",
              cxDBTextEdit4 = NewTextEditor("cxDBTextEdit4"));
    AddEditor(layout, 2, 2, "lblRaindays", "连阴天数：",
              cxDBTextEdit5 = NewTextEditor("cxDBTextEdit5"));
    AddEditor(layout, 3, 0, "lblSuntime", "日照系数：",
              cxDBTextEdit6 = NewTextEditor("cxDBTextEdit6"));
    AddEditor(layout, 3, 1, "lblWorktime", "每日工作时间：",
              cxDBTextEdit7 = NewTextEditor("cxDBTextEdit7"));
    AddEditor(layout, 3, 2, "lblVdeep", "放电深度：",
              cxDBTextEdit8 = NewTextEditor("cxDBTextEdit8"));
    for (int column : {1, 3, 5}) layout->setColumnStretch(column, 1);

    // The family placed the lines grid alone on the page; the editors go above it.
    auto* page = static_cast<QVBoxLayout*>(pcDetail->layout());
    QMargins margins = page->contentsMargins();
    margins.setTop(8);
    page->setContentsMargins(margins);
    page->setSpacing(8);
    page->insertWidget(0, fields);
}

// Under the lines grid: the totals, and the command that sizes them where the user reads them
// (on the bar it comes last, past the window's width until the window is widened).
void TFrmProjects::BuildLoadTotalRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    lblLoadTotal = new QLabel;
    lblLoadTotal->setObjectName("lblLoadTotal");
    lblLoadTotal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(lblLoadTotal, 1);
    auto* button = new QToolButton;
    button->setObjectName("btnCalcProject");
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setDefaultAction(actCalcProject);
    row->addWidget(button);
    static_cast<QVBoxLayout*>(pcDetail->layout())->addLayout(row);
}

void TFrmProjects::AddEditor(QGridLayout* layout, int row, int column, const char* labelName,
                             const QString& caption, QWidget* editor) {
    auto* label = new QLabel(caption);
    label->setObjectName(labelName);
    label->setBuddy(editor);
    layout->addWidget(label, row, 2 * column);
    layout->addWidget(editor, row, 2 * column + 1);
}

void TFrmProjects::FormCreate() {
    m_module = std::make_unique<TDMProjects>(DMMain->connectionManager, DMMain->ProgramFolder());
    DMProjects = m_module.get();
    dsMaster->SetDataSet(&m_module->dtMaster);
    dsDetail->SetDataSet(&m_module->dtDetail);
    dsUnit->SetDataSet(DMUnit ? &DMUnit->dtMaster : nullptr);
    BindControls();
    TFrmBillMasterDetailBase::FormCreate();
    menuSearchClick();
}

void TFrmProjects::BindControls() {
    DataTableModel* projects = dsMaster->BindGrid(dbgdQry, ProjectColumns());
    projects->SetReadOnly(true);
    connect(projects, &DataTableModel::currentRecordChanged, this,
            &TFrmProjects::cxGridDBTableView1FocusedRecordChanged);

    FieldBinder& fields = dsMaster->Fields();
    fields.Bind(dedProno, "prono");
    fields.Bind(dteProTitle, "protitle");
    fields.Bind(cxDBTextEdit3, "vername");
    fields.Bind(cxDBDateEdit1, "editdate");
    fields.Bind(cxDBDateEdit2, "startdate");
    fields.Bind(cxDBDateEdit3, "enddate");
    fields.Bind(cxDBTextEdit1, "address");
    fields.Bind(cxDBTextEdit4, "latitude");
    fields.Bind(cxDBTextEdit5, "raindays");
    fields.Bind(cxDBTextEdit6, "suntime");
    fields.Bind(cxDBTextEdit7, "worktime");
    fields.Bind(cxDBTextEdit8, "vdeep");

    DataTableModel* lines = dsDetail->BindGrid(dbgdDetail, LineColumns());
    // The totals follow the lines and the project they belong to.
    const auto refresh = [this] { RefreshLoadTotal(); };
    for (DataTableModel* model : {projects, lines}) {
        connect(model, &QAbstractItemModel::modelReset, this, refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, refresh);
        connect(model, &QAbstractItemModel::dataChanged, this, refresh);
        connect(model, &DataTableModel::currentRecordChanged, this, refresh);
    }
    RefreshLoadTotal();
}

void TFrmProjects::ReleaseModule() {
    if (!m_module) return;
    m_module->dtDetail.Close();
    m_module->dtMaster.Close();
    // The views and editors let go of the tables before the module goes.
    dsMaster->SetDataSet(nullptr);
    dsDetail->SetDataSet(nullptr);
    dsUnit->SetDataSet(nullptr);
    DMProjects = nullptr;
    m_module.reset();
}

// --- questions -------------------------------------------------------------------------------

MsgResult TFrmProjects::AskToSave() {
    return Messages().Show({"是否保存？", "数据已经被修改，确定是否保存？", MsgButtons::YesNoCancel,
                            MsgIcon::Question, 2});
}

bool TFrmProjects::SaveOrDiscard(bool unsaved, bool* discard) {
    if (!unsaved) return true;
    switch (AskToSave()) {
        case MsgResult::Yes: {
            ReloadSettled settled(this);
            m_module->SaveProject();
            return true;
        }
        case MsgResult::No:
            if (discard) *discard = true;
            return true;
        default:
            return false;
    }
}

bool TFrmProjects::FormCloseQuery() {
    if (!m_module) return true;
    // A failing post or save ends the close (the family shows the error): the screen stays open
    // with its module.
    if (Editing(m_module->dtDetail)) m_module->dtDetail.Post();
    if (Editing(m_module->dtMaster)) m_module->dtMaster.Post();
    const bool unsaved = m_module->dtMaster.HasPendingChanges() ||
                         (m_module->dtDetail.Active() && m_module->dtDetail.HasPendingChanges());
    // The module stays until the window really goes: the main window asks every screen before
    // it closes and may still stay open (another screen or a question refuses).
    return SaveOrDiscard(unsaved);
}

void TFrmProjects::FormClose(QCloseEvent* event) {
    TFrmBillMasterDetailBase::FormClose(event);
    if (event->isAccepted()) ReleaseModule();
}

// --- commands --------------------------------------------------------------------------------

void TFrmProjects::menuSearchClick() {
    // A date typed but not yet confirmed counts.
    dateBookStart->interpretText();
    dateBookEnd->interpretText();
    const std::string start = FormatIsoDate(FromQDate(dateBookStart->date()));
    const std::string end = FormatIsoDate(FromQDate(dateBookEnd->date()));
    // The reload drops the projects' changes and, as the focus moves to the first project found,
    // the lines' changes: one question covers both, so a new project is saved or dropped
    // together with its lines.
    bool discard = false;
    if (!SaveOrDiscard(m_module->HasUnsavedChanges(), &discard)) return;
    ReloadSettled settled(this);
    m_module->SearchProjects("editdate between '" + start + "' and '" + end + "'");
    // Lines the focus change did not reload (nothing found, or the same project first) are
    // dropped as the user chose.
    if (discard && m_module->HasUnsavedLineChanges()) m_module->LoadLines();
}

void TFrmProjects::newreportClick() {
    // The binder writes every keystroke of dteProTitle into the current row, so a title being
    // typed already counts when the module decides whether a new project may start.
    const DataTable& master = m_module->dtMaster;
    const bool refused = master.State() == DataTableState::Insert &&
                         master.ValueAt(master.RecNo(), master.FieldIndex("protitle")).IsEmpty();
    // A new project reloads the (empty) line list, unless the module refuses to start one.
    if (!SaveOrDiscard(!refused && m_module->HasUnsavedLineChanges())) return;
    cxPageContral->setCurrentIndex(kDetailPage);
    ReloadSettled settled(this);
    m_module->NewProject();
}

void TFrmProjects::dxBarButton1Click() { m_module->dtMaster.Edit(); }

void TFrmProjects::AtnchildAddExecute() { m_module->AddLine(); }

void TFrmProjects::AtnchildDelExecute() { m_module->DeleteLine(); }

void TFrmProjects::SaveReportClick() {
    ReloadSettled settled(this);
    m_module->SaveProject();
}

void TFrmProjects::CancleClick() {
    ReloadSettled settled(this);
    m_module->CancelProject();
}

void TFrmProjects::deletereportClick() {
    const MsgResult answer = Messages().Show(
        {"确定删除？", "是否删除项目？", MsgButtons::YesNoCancel, MsgIcon::Question, 2});
    if (answer != MsgResult::Yes) return;
    ReloadSettled settled(this);
    m_module->DeleteProject();
}

void TFrmProjects::AtnexportExecute() { m_module->ExportProject(); }

void TFrmProjects::cxGridDBTableView1DblClick() { cxPageContral->setCurrentIndex(kDetailPage); }

// The panel gets the load and the site of the project as they stand on screen; nothing is saved.
// A line or site field that cannot be taken is refused before the panel is even brought up.
void TFrmProjects::actCalcProjectExecute() {
    if (!m_module || !FrmMain) return;
    PostLineEditor();
    const ProjectLoad load = SumProjectLoad(LinesOf(m_module->dtDetail));
    // The site as its editors show it: a text the field cannot hold yet is on screen all the
    // same and is judged here.
    const ProjectSite site{cxDBTextEdit5->text().toStdString(), cxDBTextEdit6->text().toStdString(),
                           cxDBTextEdit8->text().toStdString()};
    const ProjectPanelEntries entries =
        PrepareProjectPanelEntries(load, site, SpinEdit::DecimalSeparator());
    FrmMain->ShowChildForm<TFrmControlPanel>()->CalculateFromProject(entries);
}

// --- the load of the lines ---------------------------------------------------------------------

void TFrmProjects::RefreshLoadTotal() {
    const bool linesLoaded = m_module && m_module->dtDetail.Active();
    const DataTable* master = m_module ? &m_module->dtMaster : nullptr;
    // The lines shown belong to the project shown, and there are some.
    const bool projectWithLines =
        linesLoaded && master->Active() && !master->IsEmpty() &&
        master->ValueAt(master->RecNo(), master->FieldIndex("pGUID")).AsString() ==
            m_module->CurrentProGUID &&
        !m_module->dtDetail.IsEmpty();
    actCalcProject->setEnabled(projectWithLines);
    if (!linesLoaded) {
        lblLoadTotal->clear();
        return;
    }
    try {
        lblLoadTotal->setText(
            QString::fromStdString(ProjectLoadText(SumProjectLoad(LinesOf(m_module->dtDetail)))));
        lblLoadTotal->setStyleSheet(QString());
    } catch (const ProjectLoadError& error) {
        lblLoadTotal->setText(
            QString::fromStdString(std::string("合计：无法计算。") + error.what()));
        lblLoadTotal->setStyleSheet("color: #b00000;");
    }
}

void TFrmProjects::PostLineEditor() {
    const QModelIndex index = dbgdDetail->currentIndex();
    if (QWidget* editor = dbgdDetail->indexWidget(index)) {
        QAbstractItemDelegate* delegate = dbgdDetail->itemDelegateForIndex(index);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
    }
}

// --- the focused project -----------------------------------------------------------------------

// Told whenever dtMaster's current row may have moved; the lines follow the project in focus.
// A move that stays on the loaded project (a table reset, the display updates resuming after a
// save) reloads nothing, so a failed save keeps its lines.
void TFrmProjects::cxGridDBTableView1FocusedRecordChanged() {
    if (!m_module) return;
    DataTable& master = m_module->dtMaster;
    if (!master.Active() || master.IsEmpty()) return;
    const std::string key = master.FieldByName("pGUID").AsString();
    if (key == m_module->CurrentProGUID) return;
    if (m_reloadSettled == 0 && m_module->HasUnsavedLineChanges()) {
        KeepLoadedProject(key);
        return;
    }
    m_module->CurrentProGUID = key;
    m_module->LoadLines();
}

void TFrmProjects::KeepLoadedProject(const std::string& target) {
    const int loaded = RowOfProject(m_module->CurrentProGUID);
    if (loaded >= 0) m_module->dtMaster.SetRecNo(loaded);  // its key: no reload
    // Asked once the grid has finished moving, outside its mouse and key handling.
    QMetaObject::invokeMethod(
        this, [this, target] { AskBeforeLoading(target); }, Qt::QueuedConnection);
}

void TFrmProjects::AskBeforeLoading(const std::string& target) {
    if (!m_module) return;  // closed meanwhile
    // The grid shows the table's current project again on every path, also after an error.
    struct ShowCurrent {
        TFrmProjects* form;
        ~ShowCurrent() { form->ShowCurrentProjectInGrid(); }
    } showCurrent{this};
    if (!SaveOrDiscard(m_module->HasUnsavedLineChanges())) return;
    ReloadSettled settled(this);
    const int row = RowOfProject(target);
    if (row < 0) return;
    m_module->dtMaster.SetRecNo(row);
    if (m_module->CurrentProGUID != target) {  // the focus stayed there: the move tells nothing
        m_module->CurrentProGUID = target;
        m_module->LoadLines();
    }
}

int TFrmProjects::RowOfProject(const std::string& key) const {
    const DataTable& master = m_module->dtMaster;
    if (!master.Active()) return -1;
    const int field = master.FieldIndex("pGUID");
    for (int row = 0; row < master.RecordCount(); ++row)
        if (master.ValueAt(row, field).AsString() == key) return row;
    return -1;
}

void TFrmProjects::ShowCurrentProjectInGrid() {
    if (!m_module || !dbgdQry->model()) return;
    const DataTable& master = m_module->dtMaster;
    const int row = master.Active() ? master.RecNo() : -1;
    const QModelIndex index = dbgdQry->model()->index(row, 1);
    if (!index.isValid()) return;
    dbgdQry->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dbgdQry->scrollTo(index);
}
