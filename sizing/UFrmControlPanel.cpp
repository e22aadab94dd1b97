#include "sizing/UFrmControlPanel.h"

TFrmControlPanel::TFrmControlPanel(QWidget* owner) : TFrmNoCloseBase(owner) {
    setObjectName("FrmControlPanel");
    setWindowTitle("太阳能电池组件和蓄电池选取快速计算面板");
    SetClientSize(689, 535);
}

void TFrmControlPanel::FormCreate() { CentreOnOwner(); }
