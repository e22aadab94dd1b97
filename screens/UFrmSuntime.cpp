#include "screens/UFrmSuntime.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QUrl>

#include "app/AppError.h"
#include "app/UCommon.h"
#include "app/UDMMain.h"
#include "platform/DesktopServices.h"
#include "screens/ReferenceTree.h"
#include "screens/UpdateProgressDialog.h"
#include "shell/FamilyControls.h"
#include "shell/WebAddresses.h"
#include "store/UDMSuntime.h"
#include "update/SunshineUpdate.h"
#include "update/TransferProgress.h"
#include "update/UpdateMark.h"

namespace {

TDMMain& Main() {
    if (!DMMain) throw AppError("主数据模块尚未加载。");
    return *DMMain;
}

TDMSuntime& Suntime() {
    // Start-up opens the module; a screen opened without it makes it as start-up would.
    if (!DMSuntime) Main().OpenReferenceModules();
    return *DMSuntime;
}

}  // namespace

TFrmSuntime::TFrmSuntime(QWidget* owner) : TFrmInfoBase2(owner) {
    setObjectName("FrmSuntime");
    setWindowTitle("城市日照定义");
    cxPageContral->setTabText(0, "日照时间");
    cxLabel1->setText("最近更新日期:");
    cxLabel1->adjustSize();
    cxLabel2 = NewLabel(pcMaster, "cxLabel2", QString(), 8, 32);

    for (QAction* item : {newreport, SaveReport, Cancle, deletereport}) item->setVisible(false);
    SetCaptionAndHint(dxBarButton1, "添加系数");
    SetCaptionAndHint(actAddItem, "检查更新");
    dxBarButton1->setVisible(true);
    actAddItem->setVisible(true);
    connect(dxBarButton1, &QAction::triggered, this, &TFrmSuntime::dxBarButton1Click);
    connect(actAddItem, &QAction::triggered, this, &TFrmSuntime::actAddItemClick);
}

void TFrmSuntime::FormCreate() {
    TFrmInfoBase2::FormCreate();
    BindReferenceTree(*this, Suntime().dtMaster,
                      {{"location_id", "location_id", 80, false},
                       {"parent_id", "parent_id", 80, false},
                       {"city", "地名", 152},
                       {"avgtime", "日照系数", 149}});
    ShowUpdateMark(ReadUpdateMark(Main()));
}

void TFrmSuntime::dxBarButton1Click() {
    Desktop().OpenUrl(QUrl(WebAddress("/forum/sunratelist.php")));
}

void TFrmSuntime::actAddItemClick() {
    std::optional<std::int64_t> mark;
    try {
        UpdateProgressDialog work(this);
        mark = RunSunshineUpdate(Main(), Suntime().dtMaster, &Suntime().dtMonths, &work);
    } catch (const OperationCancelled&) {
        return;  // the user stopped it; nothing changed and nothing needs saying
    }
    if (mark) ShowUpdateMark(*mark);
}

void TFrmSuntime::ShowUpdateMark(std::int64_t mark) {
    cxLabel2->setText(QString::fromStdString(UpdateMarkLabel(mark, TimeZoneBiasSeconds())));
    cxLabel2->adjustSize();
}
