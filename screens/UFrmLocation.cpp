#include "screens/UFrmLocation.h"

TFrmLocation::TFrmLocation(QWidget* owner) : TFrmInfoBase2(owner) {
    setObjectName("FrmLocation");
    setWindowTitle("各城市经纬度查询");
}
