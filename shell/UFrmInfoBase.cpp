#include "shell/UFrmInfoBase.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

#include "shell/DataSource.h"
#include "shell/FamilyControls.h"

TFrmInfoBase::TFrmInfoBase(QWidget* owner) : TFrmDocBase(owner) {
    setObjectName("FrmInfoBase");
    for (QAction* item : {newreport, dxBarButton1, deletereport, Cancle}) item->setVisible(true);
    for (QAction* item : {actAddItem, actdeleteItem}) item->setVisible(false);

    cxPageContral = NewPageControl(this, "cxPageContral");
    SetContent(cxPageContral);
    pcMaster = NewLightBluePage(cxPageContral, "pcMaster");
    dbgdQry = new QTableView;
    dbgdQry->setObjectName("dbgdQry");
    AnchorToAllSides(pcMaster, dbgdQry, 192, 8, 489, 387);
    cxLabel1 = NewLabel(pcMaster, "cxLabel1", "查询条件", 8, 8, true);
    dsMaster = new DataSource("dsMaster", this);
}
