#include "screens/UFrmSuntime.h"

TFrmSuntime::TFrmSuntime(QWidget* owner) : TFrmInfoBase2(owner) {
    setObjectName("FrmSuntime");
    setWindowTitle("城市日照定义");
}
