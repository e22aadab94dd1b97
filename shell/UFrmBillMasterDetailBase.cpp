#include "shell/UFrmBillMasterDetailBase.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

#include "app/DateTime.h"
#include "shell/DataSource.h"
#include "shell/FamilyControls.h"
#include "shell/ImageLists.h"
#include "shell/QtDateTime.h"

namespace {

QDateEdit* NewDateEditor(QWidget* parent, const char* name, int left, int top) {
    auto* editor = new QDateEdit(parent);
    editor->setObjectName(name);
    editor->setCalendarPopup(true);
    editor->setDisplayFormat("yyyy-MM-dd");
    editor->setGeometry(left, top, 121, editor->sizeHint().height());
    return editor;
}

QTableView* NewGrid(const char* name) {
    auto* grid = new QTableView;
    grid->setObjectName(name);
    return grid;
}

}  // namespace

TFrmBillMasterDetailBase::TFrmBillMasterDetailBase(QWidget* owner) : TFrmDocBase(owner) {
    setObjectName("FrmBillMasterDetailBase");
    for (QAction* action :
         {ActNew, AtnEdit, AtnDelete, AtnchildAdd, AtnchildDel, AtnSave, AtnSearch})
        action->setVisible(true);
    SetCaptionAndHint(AtnchildAdd, "增加产品");
    Atnexport->setIcon(FamilyImage(12));
    Atnexport->setProperty("imageIndex", 12);
    actExit->setText("关闭");

    SetCaptionAndHint(menuSearch, "查询");
    SetCaptionAndHint(newreport, "新建");
    SetCaptionAndHint(dxBarButton1, "编辑");
    SetCaptionAndHint(actAddItem, "增加子项");
    BindItemToAction(actAddItem, AtnchildAdd, true);
    BindItemToAction(actdeleteItem, AtnchildDel);
    SetCaptionAndHint(SaveReport, "保存");
    SetCaptionAndHint(Cancle, "取消");
    SetCaptionAndHint(deletereport, "删除");
    for (QAction* item : {newreport, dxBarButton1, Cancle, deletereport}) item->setVisible(true);
    exportItem = NewBarItem("export", QString(), -1, true);
    BindItemToAction(exportItem, Atnexport);
    SetBarOrder({menuSearch, newreport, dxBarButton1, actAddItem, actdeleteItem, SaveReport, Cancle,
                 deletereport, exportItem, menuExit});

    cxPageContral = NewPageControl(this, "cxPageContral");
    SetContent(cxPageContral);
    pcMaster = NewLightBluePage(cxPageContral, "pcMaster");
    dbgdQry = NewGrid("dbgdQry");
    AnchorToAllSides(pcMaster, dbgdQry, 192, 8, 489, 387);
    cxLabel1 = NewLabel(pcMaster, "cxLabel1", "录入日期", 8, 8, true);
    cxLabel2 = NewLabel(pcMaster, "cxLabel2", "从", 8, 32);
    dateBookStart = NewDateEditor(pcMaster, "dateBookStart", 26, 31);
    cxLabel3 = NewLabel(pcMaster, "cxLabel3", "到", 8, 58);
    dateBookEnd = NewDateEditor(pcMaster, "dateBookEnd", 26, 56);

    pcDetail = NewLightBluePage(cxPageContral, "pcDetail");
    dbgdDetail = NewGrid("dbgdDetail");
    AnchorToAllSides(pcDetail, dbgdDetail, 7, 80, 674, 315);

    dsMaster = new DataSource("dsMaster", this);
    dsDetail = new DataSource("dsDetail", this);
}

void TFrmBillMasterDetailBase::FormCreate() {
    const QDate today = ToQDate(Today());
    dateBookStart->setDate(today.addDays(-31));
    dateBookEnd->setDate(today);
}
