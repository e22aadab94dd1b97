#include "screens/UFrmUnit.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

#include "app/AppError.h"
#include "app/UDMMain.h"
#include "screens/ViewLook.h"
#include "shell/DataSource.h"
#include "shell/DataTableModel.h"
#include "store/UDMUnit.h"

namespace {

constexpr int kNameColumn = 1;

TDMUnit& Units() {
    // Start-up opens the module; a screen opened without it makes it as start-up would.
    if (!DMUnit && DMMain) DMMain->OpenReferenceModules();
    if (!DMUnit) throw AppError("计量单位尚未加载。");
    return *DMUnit;
}

}  // namespace

TFrmUnit::TFrmUnit(QWidget* owner) : TFrmInfoBase(owner) {
    setObjectName("FrmUnit");
    setWindowTitle("单位定义");
    cxPageContral->setTabText(0, "单位列表");

    SetCaptionAndHint(newreport, "新建");
    SetCaptionAndHint(dxBarButton1, "编辑");
    SetCaptionAndHint(SaveReport, "保存");
    SetCaptionAndHint(Cancle, "取消");
    SetCaptionAndHint(deletereport, "删除");
    connect(newreport, &QAction::triggered, this, &TFrmUnit::newreportClick);
    connect(dxBarButton1, &QAction::triggered, this, &TFrmUnit::dxBarButton1Click);
    connect(SaveReport, &QAction::triggered, this, &TFrmUnit::SaveReportClick);
    connect(Cancle, &QAction::triggered, this, &TFrmUnit::CancleClick);
    connect(deletereport, &QAction::triggered, this, &TFrmUnit::deletereportClick);
}

void TFrmUnit::FormCreate() {
    TFrmInfoBase::FormCreate();
    dsMaster->SetDataSet(&Units().dtMaster);
    m_model = dsMaster->BindGrid(dbgdQry, {{"pGUID", "", 80, false}, {"unitname", "单位名称", 97}});
    UsePlainLook(dbgdQry);
    connect(dbgdQry->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFrmUnit::KeepCursorOnName);
    KeepCursorOnName(dbgdQry->currentIndex());
}

void TFrmUnit::newreportClick() {
    PostGridEditor();
    Units().NewRecord();
    EditNameCell();
}

void TFrmUnit::dxBarButton1Click() {
    PostGridEditor();
    Units().dtMaster.Edit();
    EditNameCell();
}

void TFrmUnit::SaveReportClick() {
    PostGridEditor();
    Units().SaveRecord();
}

void TFrmUnit::CancleClick() {
    DropGridEditor();
    Units().CancelRecord();
}

void TFrmUnit::deletereportClick() {
    DropGridEditor();
    Units().DeleteRecord();
}

void TFrmUnit::FormClose(QCloseEvent* event) {
    PostGridEditor();
    TFrmInfoBase::FormClose(event);
}

void TFrmUnit::PostGridEditor() {
    const QModelIndex index = dbgdQry->currentIndex();
    if (QWidget* editor = dbgdQry->indexWidget(index)) {
        QAbstractItemDelegate* delegate = dbgdQry->itemDelegateForIndex(index);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
    }
}

void TFrmUnit::DropGridEditor() {
    const QModelIndex index = dbgdQry->currentIndex();
    if (QWidget* editor = dbgdQry->indexWidget(index))
        emit dbgdQry->itemDelegateForIndex(index)->closeEditor(
            editor, QAbstractItemDelegate::RevertModelCache);
}

void TFrmUnit::EditNameCell() {
    if (!m_model) return;
    const QModelIndex name =
        m_model->IndexOfRow(Units().dtMaster.RecNo()).siblingAtColumn(kNameColumn);
    if (!name.isValid()) return;
    dbgdQry->setFocus();
    dbgdQry->setCurrentIndex(name);
    dbgdQry->edit(name);
}

void TFrmUnit::KeepCursorOnName(const QModelIndex& current) {
    if (current.isValid() && current.column() != kNameColumn)
        dbgdQry->selectionModel()->setCurrentIndex(current.siblingAtColumn(kNameColumn),
                                                   QItemSelectionModel::NoUpdate);
}
