#include "shell/UFrmInfoBase2.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>

#include "shell/DataSource.h"
#include "shell/FamilyControls.h"

TFrmInfoBase2::TFrmInfoBase2(QWidget* owner) : TFrmDocBase(owner) {
    setObjectName("FrmInfoBase2");
    for (QAction* item : {newreport, dxBarButton1, deletereport, Cancle}) item->setVisible(true);
    for (QAction* item : {actAddItem, actdeleteItem}) item->setVisible(false);

    cxPageContral = NewPageControl(this, "cxPageContral");
    SetContent(cxPageContral);
    pcMaster = NewLightBluePage(cxPageContral, "pcMaster");
    cxDBTreeList1 = new QTreeView;
    cxDBTreeList1->setObjectName("cxDBTreeList1");
    cxDBTreeList1->setUniformRowHeights(true);
    AnchorToAllSides(pcMaster, cxDBTreeList1, 192, 8, 489, 387);
    cxLabel1 = NewLabel(pcMaster, "cxLabel1", "查询条件", 8, 8, true);
    dsMaster = new DataSource("dsMaster", this);
}
