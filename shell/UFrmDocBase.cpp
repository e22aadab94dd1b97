#include "shell/UFrmDocBase.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

TFrmDocBase::TFrmDocBase(QWidget* owner) : TFrmGenCloseBase(owner, FormKind::Child) {
    setObjectName("FrmDocBase");
    BuildStandardActions(this, ActionFamily::Document);
    RootLayout()->addWidget(barMain);
    RootLayout()->addStretch(1);
    connect(ActClose, &QAction::triggered, this, &TFrmDocBase::ActCloseExecute);
}

void TFrmDocBase::ActCloseExecute() { Close(); }
