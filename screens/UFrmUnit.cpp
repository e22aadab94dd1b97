#include "screens/UFrmUnit.h"

TFrmUnit::TFrmUnit(QWidget* owner) : TFrmInfoBase(owner) {
    setObjectName("FrmUnit");
    setWindowTitle("单位定义");
}
