#include "screens/UFrmEquipment.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

#include "app/AppError.h"
#include "app/UDMMain.h"
#include "screens/GridColumnDelegates.h"
#include "screens/ViewLook.h"
#include "shell/DataSource.h"
#include "shell/DataTableModel.h"
#include "shell/FamilyControls.h"

namespace {

constexpr int kModelColumn = 0;

TDMEquipment& Equipment() {
    if (!DMEquipment && DMMain) DMMain->OpenEquipmentModule();
    if (!DMEquipment) throw AppError("设备库尚未加载。");
    return *DMEquipment;
}

QTableView* NewGrid(QWidget* page, const char* name) {
    auto* grid = new QTableView;
    grid->setObjectName(name);
    AnchorToAllSides(page, grid, 8, 8, 673, 387);
    return grid;
}

}  // namespace

TFrmEquipment::TFrmEquipment(QWidget* owner) : TFrmInfoBase(owner) {
    setObjectName("FrmEquipment");
    setWindowTitle("设备库");
    cxPageContral->setTabText(0, "组件");
    cxLabel1->setVisible(false);
    // The grids fill their pages: no query conditions beside them.
    QMargins margins = pcMaster->layout()->contentsMargins();
    margins.setLeft(8);
    pcMaster->layout()->setContentsMargins(margins);

    pcBatteries = NewLightBluePage(cxPageContral, "pcBatteries");
    cxPageContral->setTabText(1, "蓄电池");
    dbgdBatteries = NewGrid(pcBatteries, "dbgdBatteries");
    pcControllers = NewLightBluePage(cxPageContral, "pcControllers");
    cxPageContral->setTabText(2, "控制器");
    dbgdControllers = NewGrid(pcControllers, "dbgdControllers");
    dsBatteries = new DataSource("dsBatteries", this);
    dsControllers = new DataSource("dsControllers", this);

    SetCaptionAndHint(newreport, "新建");
    SetCaptionAndHint(dxBarButton1, "编辑");
    SetCaptionAndHint(SaveReport, "保存");
    SetCaptionAndHint(Cancle, "取消");
    SetCaptionAndHint(deletereport, "删除");
    connect(newreport, &QAction::triggered, this, &TFrmEquipment::newreportClick);
    connect(dxBarButton1, &QAction::triggered, this, &TFrmEquipment::dxBarButton1Click);
    connect(SaveReport, &QAction::triggered, this, &TFrmEquipment::SaveReportClick);
    connect(Cancle, &QAction::triggered, this, &TFrmEquipment::CancleClick);
    connect(deletereport, &QAction::triggered, this, &TFrmEquipment::deletereportClick);
}

void TFrmEquipment::FormCreate() {
    TFrmInfoBase::FormCreate();
    TDMEquipment& equipment = Equipment();
    dsMaster->SetDataSet(&equipment.dtModules);
    m_models[0] = dsMaster->BindGrid(dbgdQry, {{"model", "型号", 170},
                                               {"wp", "峰值功率 Wp", 85},
                                               {"vmp", "峰值电压 Vmp", 90},
                                               {"voc", "开路电压 Voc", 90},
                                               {"imp", "峰值电流 Imp", 90},
                                               {"isc", "短路电流 Isc", 90},
                                               {"price", "单价 元/块", 80}});
    dsBatteries->SetDataSet(&equipment.dtBatteries);
    m_models[1] = dsBatteries->BindGrid(dbgdBatteries, {{"model", "型号", 190},
                                                        {"voltage", "额定电压 V", 85},
                                                        {"capacity", "容量 AH", 80},
                                                        {"price", "单价 元/只", 80}});
    dsControllers->SetDataSet(&equipment.dtControllers);
    m_models[2] = dsControllers->BindGrid(dbgdControllers, {{"model", "型号", 150},
                                                            {"ctype", "类型", 70},
                                                            {"voltages", "系统电压 V", 90},
                                                            {"rated", "额定电流 A", 85},
                                                            {"maxinput", "最大输入电压 V", 110},
                                                            {"price", "单价 元/台", 80}});
    for (QTableView* grid : {dbgdQry, dbgdBatteries, dbgdControllers}) {
        grid->setItemDelegate(new ChangedValueDelegate(grid));
        UsePlainLook(grid);
    }
    dbgdControllers->setItemDelegateForColumn(
        1, new NameListDelegate(
               [] {
                   return QStringList{kControllerPwm, kControllerMppt};
               },
               dbgdControllers));
}

EquipmentKind TFrmEquipment::CurrentKind() const {
    return static_cast<EquipmentKind>(std::max(0, cxPageContral->currentIndex()));
}

QTableView* TFrmEquipment::Grid(EquipmentKind kind) const {
    switch (kind) {
        case EquipmentKind::Module:
            return dbgdQry;
        case EquipmentKind::Battery:
            return dbgdBatteries;
        case EquipmentKind::Controller:
            return dbgdControllers;
    }
    return dbgdQry;
}

void TFrmEquipment::newreportClick() {
    PostGridEditor();
    Equipment().NewRecord(CurrentKind());
    EditModelCell();
}

void TFrmEquipment::dxBarButton1Click() {
    PostGridEditor();
    Equipment().Table(CurrentKind()).Edit();
    EditModelCell();
}

void TFrmEquipment::SaveReportClick() {
    PostGridEditor();
    try {
        Equipment().SaveRecord();
    } catch (const EquipmentRefusal& refusal) {
        // The refused row is the current one of its table: its page comes to the front.
        cxPageContral->setCurrentIndex(static_cast<int>(refusal.kind));
        throw;
    }
}

void TFrmEquipment::CancleClick() {
    DropGridEditor();
    Equipment().CancelRecord(CurrentKind());
}

void TFrmEquipment::deletereportClick() {
    DropGridEditor();
    Equipment().DeleteRecord(CurrentKind());
}

void TFrmEquipment::FormClose(QCloseEvent* event) {
    PostGridEditor();
    TFrmInfoBase::FormClose(event);
}

void TFrmEquipment::PostGridEditor() {
    for (QTableView* grid : {dbgdQry, dbgdBatteries, dbgdControllers}) {
        const QModelIndex index = grid->currentIndex();
        if (QWidget* editor = grid->indexWidget(index)) {
            QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor);
        }
    }
}

void TFrmEquipment::DropGridEditor() {
    QTableView* grid = Grid(CurrentKind());
    const QModelIndex index = grid->currentIndex();
    if (QWidget* editor = grid->indexWidget(index))
        emit grid->itemDelegateForIndex(index)->closeEditor(
            editor, QAbstractItemDelegate::RevertModelCache);
}

void TFrmEquipment::EditModelCell() {
    const EquipmentKind kind = CurrentKind();
    DataTableModel* model = m_models[static_cast<int>(kind)];
    if (!model) return;
    QTableView* grid = Grid(kind);
    const QModelIndex cell =
        model->IndexOfRow(Equipment().Table(kind).RecNo()).siblingAtColumn(kModelColumn);
    if (!cell.isValid()) return;
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
}
