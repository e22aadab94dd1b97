#include "screens/UFrmLocation.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>

#include "app/AppError.h"
#include "app/UDMMain.h"
#include "screens/ReferenceTree.h"
#include "store/UDMSuntime.h"

TFrmLocation::TFrmLocation(QWidget* owner) : TFrmInfoBase2(owner) {
    setObjectName("FrmLocation");
    setWindowTitle("各城市经纬度查询");
    cxPageContral->setTabText(0, "经纬度");
    cxLabel1->setVisible(false);
    // The tree starts at the page's left edge instead of beside the label: left 8, width 673.
    QMargins margins = pcMaster->layout()->contentsMargins();
    margins.setLeft(8);
    pcMaster->layout()->setContentsMargins(margins);

    for (QAction* item :
         {newreport, dxBarButton1, actAddItem, actdeleteItem, SaveReport, Cancle, deletereport})
        item->setVisible(false);
}

void TFrmLocation::FormCreate() {
    TFrmInfoBase2::FormCreate();
    // Start-up opens the module; a screen opened without it makes it as start-up would.
    if (!DMSuntime && DMMain) DMMain->OpenReferenceModules();
    if (!DMSuntime) throw AppError("城市列表尚未加载。");
    BindReferenceTree(*this, DMSuntime->dtLocations,
                      {{"location_id", "location_id", 80, false},
                       {"parent_id", "parent_id", 80, false},
                       {"location_name", "城市", 152},
                       {"longitude", "经度", 149},
                       {"latitude", "纬度", 157}});
}
