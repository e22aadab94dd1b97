#include "screens/UFrmProjects.h"

TFrmProjects::TFrmProjects(QWidget* owner) : TFrmBillMasterDetailBase(owner) {
    setObjectName("FrmProjects");
    setWindowTitle("工程项目管理");
}
